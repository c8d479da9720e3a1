// A JSON document written piece by piece into a string: members and array
// elements are separated as they are added, strings escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class json_text {
public:
  // Objects and arrays; a member's name comes first through key.
  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void key(std::string_view name);

  // Text as a JSON string: '"', '\\' and every control character escaped,
  // valid UTF-8 passed through, and each byte of an invalid sequence
  // replaced by U+FFFD.
  void string(std::string_view text);
  // A string, or null for nullptr.
  void string_or_null(const char* text);
  void number(uint64_t value);
  void boolean(bool value);
  void null();

  // The document, ended by a line feed.
  std::string finish();

private:
  void value_start();
  void open(char bracket);
  void close(char bracket);

  std::string out_;
  bool first_ = true;  // nothing yet in the object or array open
  bool after_key_ = false;
};
