// The fields of a file's entry, shared by both forms of dat.
#include <array>
#include <charconv>

#include "common/ascii.h"
#include "dat/dat.h"

namespace {

// Each byte's value as a hexadecimal digit, 0xFF for none: a dat holds
// millions of digits.
constexpr std::array<uint8_t, 256> kHexValues = [] {
  std::array<uint8_t, 256> values{};
  // 0xFF can't be mistaken for a digit: the values 0 to 15 leave the upper four bits clear, which
  // parse_hex_bytes relies on.
  values.fill(0xFF);
  for (int c = 0; c < 256; ++c) {
    if (ascii_is_digit(c)) values[c] = static_cast<uint8_t>(c - '0');
    const char lower = ascii_lower(static_cast<char>(c));
    if (lower >= 'a' && lower <= 'f') values[c] = static_cast<uint8_t>(lower - 'a' + 10);
  }
  return values;
}();

bool refuse(std::string_view key, uint64_t line, dat_failure* failure) {
  failure->problem = dat_problem::bad_value;
  failure->line = line;
  failure->detail = std::string(key);
  return false;
}

}  // namespace

bool parse_hex_bytes(std::string_view text, uint8_t* out, size_t size) {
  // The length is settled first, so the loop can index both digits of each byte unchecked; an odd
  // count of digits fails here too.
  if (text.size() != size * 2) return false;
  uint8_t bad = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t high = kHexValues[static_cast<unsigned char>(text[2 * i])];
    const uint8_t low = kHexValues[static_cast<unsigned char>(text[2 * i + 1])];
    // Errors are gathered rather than branched on: "8g" gives 8 | 0xFF, whose upper bits survive
    // in bad until the test after the loop. By then out has been written, even when the answer is
    // false.
    bad |= high | low;
    out[i] = static_cast<uint8_t>(high << 4 | (low & 15));
  }
  return (bad & 0xF0) == 0;
}

bool take_rom_field(std::string_view key, std::string_view value, uint64_t line, dat_rom* rom,
                    dat_failure* failure) {
  if (key == "name") {
    rom->name = std::string(value);
  } else if (key == "size") {
    const char* end = value.data() + value.size();
    // from_chars takes no sign, blank or 0x prefix and reports a number beyond 64 bits as an
    // error. It stops at the first character that is no digit, so "12k" is caught by at != end.
    const auto [at, error] = std::from_chars(value.data(), end, rom->size);
    if (value.empty() || error != std::errc() || at != end) return refuse(key, line, failure);
    rom->has_size = true;
  } else if (key == "crc") {
    uint8_t bytes[4];
    if (!parse_hex_bytes(value, bytes, 4)) return refuse(key, line, failure);
    // The first digits are the most significant, whatever the host's byte order: "89abcdef"
    // becomes 0x89ABCDEF.
    rom->crc32 =
        uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    rom->has_crc32 = true;
  } else if (key == "md5") {
    if (!parse_hex_bytes(value, rom->md5.data(), rom->md5.size()))
      return refuse(key, line, failure);
    rom->has_md5 = true;
  } else if (key == "sha1") {
    if (!parse_hex_bytes(value, rom->sha1.data(), rom->sha1.size()))
      return refuse(key, line, failure);
    rom->has_sha1 = true;
  }
  // An unknown key counts as success and leaves rom as it was.
  return true;
}
