// Names from outside as they reach the terminal, and the tool's own texts in
// each output encoding.
#include <gtest/gtest.h>

#include <string>

#include "texts/con_out.h"

namespace {

// Table cases pass a name and an encoding to con_quote, and a second test switches the console
// encoding with con_set_encoding before it calls con_own_text and con_name. Text that is valid in
// the encoding comes back byte for byte; one control or invalid byte puts the whole name in
// $'...'.
struct quote_case {
  const char* what;
  std::string name;
  text_encoding encoding;
  std::string shown;
};

TEST(NameQuote, ControlsAndBytesThatAreNoTextAreQuoted) {
  // Octal escapes end after three digits, so \2332J is byte 0x9B and then "2J"; a hex escape would
  // take the 2 as well. That byte passes in Shift_JIS, where it is a lead byte, and is quoted in
  // EUC-JP.
  const quote_case cases[] = {
      {"plain", "disc1.iso", text_encoding::utf8, "disc1.iso"},
      {"beyond ASCII", "ディスク.bin", text_encoding::utf8, "ディスク.bin"},
      {"backslash and quote alone", "C:\\discs\\it's", text_encoding::utf8, "C:\\discs\\it's"},
      {"line end", "a\nb", text_encoding::utf8, "$'a\\nb'"},
      {"title escape", "\033]2;owned\007\033[1A", text_encoding::utf8,
       "$'\\033]2;owned\\a\\033[1A'"},
      {"tab and return", "\t\r", text_encoding::utf8, "$'\\t\\r'"},
      {"DEL", "x\x7F", text_encoding::utf8, "$'x\\177'"},
      {"C1 CSI", "x\302\2332J", text_encoding::utf8, "$'x\\302\\2332J'"},
      {"C1 beside text", "\xC2\xA0\xC2\x85", text_encoding::utf8, "$'\xC2\xA0\\302\\205'"},
      {"invalid byte", "bad\xFF", text_encoding::utf8, "$'bad\\377'"},
      {"overlong", "\xC0\xAF", text_encoding::utf8, "$'\\300\\257'"},
      {"surrogate", "\xED\xA0\x80", text_encoding::utf8, "$'\\355\\240\\200'"},
      {"cut short", "\xE3\x81", text_encoding::utf8, "$'\\343\\201'"},
      {"quoted with its quote and backslash", "it's\\\n", text_encoding::utf8, "$'it\\'s\\\\\\n'"},
      {"Shift_JIS lead bytes", "\x83\x5C\x9B", text_encoding::shift_jis, "\x83\x5C\x9B"},
      {"Shift_JIS line end", "a\nb", text_encoding::shift_jis, "$'a\\nb'"},
      {"EUC-JP text", "\xA4\xA2\x8E\xB1", text_encoding::euc_jp, "\xA4\xA2\x8E\xB1"},
      {"EUC-JP C1", "\2332J", text_encoding::euc_jp, "$'\\2332J'"},
  };
  for (const quote_case& c : cases) {
    EXPECT_EQ(con_quote(c.name, c.encoding), c.shown) << c.what;
  }
}

TEST(NameQuote, OwnTextsInEachEncoding) {
  const struct {
    text_encoding encoding;
    std::string bytes;
  } cases[] = {
      {text_encoding::utf8, "あ、一 x"},
      {text_encoding::shift_jis, "\x82\xA0\x81\x41\x88\xEA x"},
      {text_encoding::euc_jp, "\xA4\xA2\xA1\xA2\xB0\xEC x"},
  };
  for (const auto& c : cases) {
    con_set_encoding(c.encoding);
    // The literal is UTF-8 in the source, so the first case returns it unchanged and the other two
    // convert it.
    EXPECT_EQ(con_own_text("あ、一 x"), c.bytes);
    // A name is quoted by the rules of the same encoding.
    EXPECT_EQ(con_name("a\033"), "$'a\\033'");
  }
  // The encoding outlives the test and the loop leaves it at EUC-JP.
  con_set_encoding(text_encoding::shift_jis);
}

}  // namespace
