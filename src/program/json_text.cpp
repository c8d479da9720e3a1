#include "program/json_text.h"

namespace {

// The length of the valid UTF-8 sequence at the start of text (shortest
// form, no surrogates, at most U+10FFFF); 0 when it starts none.
size_t utf8_length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

void json_text::value_start() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_) out_ += ',';
  first_ = false;
}

void json_text::begin_object() {
  value_start();
  out_ += '{';
  first_ = true;
}

void json_text::end_object() {
  out_ += '}';
  first_ = false;
}

void json_text::begin_array() {
  value_start();
  out_ += '[';
  first_ = true;
}

void json_text::end_array() {
  out_ += ']';
  first_ = false;
}

void json_text::key(std::string_view name) {
  string(name);
  out_ += ':';
  after_key_ = true;
}

void json_text::string(std::string_view text) {
  value_start();
  static constexpr char kDigits[] = "0123456789abcdef";
  out_ += '"';
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x80) {
      const size_t length = utf8_length(text.substr(i));
      if (length == 0) {
        out_ += "\xEF\xBF\xBD";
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
