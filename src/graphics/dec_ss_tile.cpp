#include "graphics/dec_ss_tile.h"

#include <cstddef>
#include <cstring>

#include "graphics/scratch.h"

namespace {

constexpr uint32_t kUnit = 128;           // character numbers count in units of 128 bytes
constexpr uint16_t kVerticalFlip = 2048;  // entry bit 11
constexpr uint16_t kHorizontalFlip = 1024;  // entry bit 10
constexpr size_t kLines = 32;             // lines of a character: four cells of 8

// Copies every named character into the scratch in map order, 32 lines of
// M bytes each (M is the colour mode: 8 dots of M bits). Returns 0 or -501.
template <size_t M>
result_t read_characters(const uint8_t* chars, uint8_t* out, uint16_t* map, uint32_t data_size,
                         size_t count) {
  constexpr size_t kCharBytes = kLines * M;
  // Only characters that lie wholly within the data are read.
  auto inside = [&](uint32_t n) { return uint64_t{n} * kUnit + kCharBytes <= data_size; };
  for (size_t i = 0; i < count; ++i, out += kCharBytes) {
    const uint16_t e = map[i];
    if (uint64_t{e} * kUnit <= data_size) {
      if (!inside(e)) return RES_BAD_ARG;
      std::memcpy(out, chars + size_t{e} * kUnit, kCharBytes);
    } else if (e >= kVerticalFlip) {
      const uint16_t n = e - kVerticalFlip;
      if (!inside(n)) return RES_BAD_ARG;
      map[i] = n;
      // Line j comes from the other vertical half, same horizontal half, line 7 - j mod 8.
      const uint8_t* ch = chars + size_t{n} * kUnit;
      for (size_t j = 0; j < kLines; ++j) std::memcpy(out + j * M, ch + (j ^ 23) * M, M);
    } else if (e >= kHorizontalFlip) {
      const uint16_t n = e - kHorizontalFlip;
      if (!inside(n)) return RES_BAD_ARG;
      map[i] = n;
      // Line j comes mirrored from the other horizontal half of the same line.
      const uint8_t* ch = chars + size_t{n} * kUnit;
      for (size_t j = 0; j < kLines; ++j) flip_h_line(ch + (j ^ 8) * M, out + j * M, M);
    } else {
      return RES_BAD_ARG;
    }
  }
  return RES_OK;
}

// Lays the characters out as dot rows: row y of a character is line
// 16 (y div 8) + y mod 8 (left cell) followed by that line + 8 (right cell).
template <size_t M>
void lay_out(const uint8_t* characters, uint8_t* dots, size_t width, size_t height) {
  constexpr size_t kCharBytes = kLines * M;
  const size_t row_bytes = width * 2 * M;
  for (size_t r = 0; r < height; ++r) {
    uint8_t* band = dots + r * 16 * row_bytes;
    for (size_t c = 0; c < width; ++c, characters += kCharBytes) {
      uint8_t* at = band + c * 2 * M;
      for (size_t y = 0; y < 16; ++y, at += row_bytes) {
        const uint8_t* line = characters + (16 * (y / 8) + y % 8) * M;
        std::memcpy(at, line, M);
        std::memcpy(at + M, line + 8 * M, M);
      }
    }
  }
}

template <size_t M>
result_t decode(const uint8_t* chars, uint8_t* dots, uint16_t* map, uint32_t data_size,
                size_t width, size_t height) {
  const size_t count = width * height;
  // Every character is read before the first dot is written: dots may hold chars.
  scratch characters(count * kLines * M);
  if (!characters) return RES_NO_MEMORY;
  const result_t result = read_characters<M>(chars, characters.get(), map, data_size, count);
  if (result != RES_OK) return result;
  lay_out<M>(characters.get(), dots, width, height);
  return RES_OK;
}

}  // namespace

result_t dec_ss_tile(const uint8_t* chars, uint8_t* dots, uint16_t* map, uint32_t data_size,
                     uint32_t width, uint32_t height, uint16_t mode) {
  if (map == nullptr || chars == nullptr || dots == nullptr || mode == 0) return RES_BAD_ARG;
  // An odd mode marks a map that mixes banks.
  if (mode % 2 != 0) return RES_UNSUPPORTED;
  // A dot image larger than the address space cannot exist.
  const uint64_t count = uint64_t{width} * height;
  if (count == 0 || count > SIZE_MAX / (kLines * mode)) return RES_BAD_ARG;
  switch (mode) {
    case 4:
      return decode<4>(chars, dots, map, data_size, width, height);
    case 8:
      return decode<8>(chars, dots, map, data_size, width, height);
    case 16:
      return decode<16>(chars, dots, map, data_size, width, height);
    default:
      return RES_BAD_ARG;
  }
}

result_t flip_h_line(const uint8_t* source, uint8_t* destination, uint16_t mode) {
  if (source == nullptr || destination == nullptr) return RES_BAD_ARG;
  if (mode <= 4) {
    // Two dots per byte: reverse the bytes and swap their nibbles.
    for (size_t j = 0; j < 4; ++j) {
      const uint8_t b = source[3 - j];
      destination[j] = static_cast<uint8_t>(b << 4 | b >> 4);
    }
    return RES_OK;
  }
  // mode / 8 bytes per dot, kept in their order.
  const size_t dot = mode / 8;
  for (size_t i = 0; i < 8; ++i) std::memcpy(destination + i * dot, source + (7 - i) * dot, dot);
  return RES_OK;
}
