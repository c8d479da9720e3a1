// The report's JSON strings: every control character escaped, UTF-8 passed
// through as it is, each byte of a sequence that is not UTF-8 replaced, and
// the separators of members and elements.
#include "program/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string as_json(const std::string& text) {
  json_text json;
  json.string(text);
  return json.finish();
}

TEST(JsonText, StringsEscapeControlsAndReplaceWhatIsNotUtf8) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"MENUEN_1.BMP", "\"MENUEN_1.BMP\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\n\t\r", "\"\\n\\t\\r\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      // UTF-8 of two, three and four bytes as it is.
      {"\xc3\xa9\xe3\x83\x87\xf0\x9f\x92\xbf", "\"\xc3\xa9\xe3\x83\x87\xf0\x9f\x92\xbf\""},
      // A Shift_JIS name, a lone continuation, an overlong form, a surrogate
      // and a sequence cut off: U+FFFD for each byte that starts none (the
      // Shift_JIS trail byte here is ASCII).
      {"\x83\x66",
       "\"\xef\xbf\xbd"
       "f\""},
      {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"x\xe3\x83", "\"x\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(as_json(c.text), c.json + "\n") << c.text;
}

TEST(JsonText, MembersAndElementsAreSeparated) {
  json_text json;
  json.begin_object();
  json.key("a");
  json.begin_array();
  json.number(1);
  json.null();
  json.begin_object();
  json.end_object();
  json.string_or_null(nullptr);
  json.end_array();
  json.key("b");
  json.boolean(false);
  json.end_object();
  EXPECT_EQ(json.finish(), "{\"a\":[1,null,{},null],\"b\":false}\n");
}

}  // namespace
