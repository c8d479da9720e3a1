// The fields of a file's entry, shared by both forms of dat.
#include <charconv>

#include "common/ascii.h"
#include "dat/dat.h"

namespace {

int hex_value(char c) {
  if (ascii_is_digit(c)) return c - '0';
  const char lower = ascii_lower(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool refuse(std::string_view key, uint64_t line, dat_failure* failure) {
  failure->problem = dat_problem::bad_value;
  failure->line = line;
  failure->detail = std::string(key);
  return false;
}

}  // namespace

bool parse_hex_bytes(std::string_view text, uint8_t* out, size_t size) {
  if (text.size() != size * 2) return false;
  for (size_t i = 0; i < size; ++i) {
    const int high = hex_value(text[2 * i]);
    const int low = hex_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

bool take_rom_field(std::string_view key, std::string_view value, uint64_t line, dat_rom* rom,
                    dat_failure* failure) {
  if (key == "name") {
    rom->name = std::string(value);
  } else if (key == "size") {
    const char* end = value.data() + value.size();
    const auto [at, error] = std::from_chars(value.data(), end, rom->size);
    if (value.empty() || error != std::errc() || at != end) return refuse(key, line, failure);
    rom->has_size = true;
  } else if (key == "crc") {
    uint8_t bytes[4];
    if (!parse_hex_bytes(value, bytes, 4)) return refuse(key, line, failure);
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
  return true;
}
