/*
 * Builds JSON in one growing string, with two flags instead of a stack of open brackets. Values
 * and keys alike pass through value_start, which decides whether a comma is due. Pairing the
 * brackets and giving a key before each member's value is the caller's part.
 */
#include "program/json_text.h"

#include "common/utf8.h"

void json_text::value_start() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_) out_ += ',';
  first_ = false;
}

void json_text::open(char bracket) {
  value_start();
  out_ += bracket;
  first_ = true;
}

void json_text::close(char bracket) {
  out_ += bracket;
  // The closed container is itself an element of the one around it, so a comma is due next at any
  // depth.
  first_ = false;
}

void json_text::key(std::string_view name) {
  string(name);
  out_ += ':';
  // Set after string, whose value_start would otherwise clear it and leave the value to add a
  // comma.
  after_key_ = true;
}

void json_text::string(std::string_view text) {
  value_start();
  static constexpr char kDigits[] = "0123456789abcdef";
  out_ += '"';
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x80) {
      const size_t length = utf8_sequence_length(text, i);
      if (length == 0) {
        out_ += "\xEF\xBF\xBD";
        // One byte only, so a valid character right behind a stray byte survives.
        ++i;
      } else {
        out_.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\t':
        out_ += "\\t";
        break;
      case '\r':
        out_ += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out_ += "\\u00";
          out_ += kDigits[c >> 4];
          out_ += kDigits[c & 15];
        } else {
          out_ += static_cast<char>(c);
        }
    }
  }
  out_ += '"';
}

void json_text::string_or_null(const char* text) {
  if (text == nullptr) {
    null();
  } else {
    string(text);
  }
}

void json_text::number(uint64_t value) {
  value_start();
  out_ += std::to_string(value);
}

void json_text::boolean(bool value) {
  value_start();
  out_ += value ? "true" : "false";
}

void json_text::null() {
  value_start();
  out_ += "null";
}

std::string json_text::finish() {
  out_ += '\n';
  return std::move(out_);
}
