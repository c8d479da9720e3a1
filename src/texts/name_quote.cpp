// Names from outside made safe for a terminal (con_out.h).
#include <cstddef>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "texts/con_out.h"

namespace {

// The length of the valid UTF-8 sequence at text[at] that is no C1 control;
// 0 when there is none there.
size_t utf8_text_length(std::string_view text, size_t at) {
  // U+0080 to U+009F are the C1 controls.
  const bool c1 = static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
                  static_cast<unsigned char>(text[at + 1]) < 0xA0;
  return c1 ? 0 : utf8_sequence_length(text, at);
}

// The length of the text at text[at] that may be written as it stands, at
// least 1; 0 when its byte must be escaped.
size_t plain_length(std::string_view text, size_t at, text_encoding encoding) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F) return 0;
  if (byte < 0x80) return 1;
  switch (encoding) {
    case text_encoding::utf8:
      return utf8_text_length(text, at);
    case text_encoding::euc_jp:
      // SS2 and SS3 lead characters; the other C1 bytes are in no EUC-JP text.
      return byte >= 0xA0 || byte == 0x8E || byte == 0x8F ? 1 : 0;
    case text_encoding::shift_jis:
      break;
  }
  return 1;
}

void put_escape(unsigned char byte, std::string& out) {
  static constexpr char kLetters[] = "abtnvfr";  // for 7 to 13
  out += '\\';
  if (byte >= 7 && byte <= 13) {
    out += kLetters[byte - 7];
    return;
  }
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string con_quote(std::string_view name, text_encoding encoding) {
  size_t at = 0;
  for (size_t n; at < name.size() && (n = plain_length(name, at, encoding)) != 0;) at += n;
  if (at == name.size()) return std::string(name);
  std::string quoted = "$'";
  for (at = 0; at < name.size();) {
    const size_t n = plain_length(name, at, encoding);
    if (n == 0) {
      put_escape(static_cast<unsigned char>(name[at++]), quoted);
      continue;
    }
    for (size_t i = at; i < at + n; ++i) {
      if (name[i] == '\\' || name[i] == '\'') quoted += '\\';
      quoted += name[i];
    }
    at += n;
  }
  return quoted + "'";
}
