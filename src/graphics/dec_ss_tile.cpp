#include "graphics/dec_ss_tile.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>

#include "common/byte_order.h"
#include "common/heap_block.h"

namespace {

constexpr uint32_t kUnit = 128;             // character numbers count in units of 128 bytes
constexpr uint16_t kVerticalFlip = 2048;    // entry bit 11
constexpr uint16_t kHorizontalFlip = 1024;  // entry bit 10
constexpr size_t kLines = 32;               // lines of a character: four cells of 8

enum class shown : uint8_t { plain, top_to_bottom, left_to_right, refused };

// How entry e is shown at M bits per dot, and the character n it reads. Only
// characters that lie wholly within the data may be read.
template <size_t M>
shown classify(uint16_t e, uint32_t data_size, uint16_t* n) {
  auto inside = [&](uint32_t c) { return uint64_t{c} * kUnit + kLines * M <= data_size; };
  if (uint64_t{e} * kUnit <= data_size) {
    *n = e;
    return inside(e) ? shown::plain : shown::refused;
  }
  if (e >= kVerticalFlip) {
    *n = static_cast<uint16_t>(e - kVerticalFlip);
    return inside(*n) ? shown::top_to_bottom : shown::refused;
  }
  if (e >= kHorizontalFlip) {
    *n = static_cast<uint16_t>(e - kHorizontalFlip);
    return inside(*n) ? shown::left_to_right : shown::refused;
  }
  return shown::refused;
}

// Byte order reversals (compilers make single instructions of them); they
// reverse the bytes as they lie in memory, whatever the host's byte order.
uint32_t reverse_bytes(uint32_t v) {
  return v >> 24 | (v >> 8 & 0x0000FF00u) | (v << 8 & 0x00FF0000u) | v << 24;
}

uint64_t reverse_bytes(uint64_t v) {
  return uint64_t{reverse_bytes(static_cast<uint32_t>(v))} << 32 |
         reverse_bytes(static_cast<uint32_t>(v >> 32));
}

// One 8-dot line of M bits per dot, mirrored left to right.
template <size_t M>
void mirror_line(const uint8_t* source, uint8_t* destination) {
  if constexpr (M == 4) {
    // Two dots per byte: reverse the bytes and swap their nibbles.
    const uint32_t v = reverse_bytes(load32(source));
    const uint32_t m = (v >> 4 & 0x0F0F0F0Fu) | (v & 0x0F0F0F0Fu) << 4;
    std::memcpy(destination, &m, sizeof m);
  } else if constexpr (M == 8) {
    const uint64_t m = reverse_bytes(load64(source));
    std::memcpy(destination, &m, sizeof m);
  } else {
    static_assert(M == 16);
    // Two bytes per dot, kept in their order: reverse the 16-bit units of
    // each half and exchange the halves.
    auto reverse_units = [](uint64_t v) {
      v = reverse_bytes(v);
      return (v >> 8 & 0x00FF00FF00FF00FFu) | (v & 0x00FF00FF00FF00FFu) << 8;
    };
    const uint64_t left = reverse_units(load64(source + 8));
    const uint64_t right = reverse_units(load64(source));
    std::memcpy(destination, &left, sizeof left);
    std::memcpy(destination + 8, &right, sizeof right);
  }
}

// One dot row of a character: line j of the left cell, then line j + 8 of
// the right cell. At 4 bits per dot the two lines go out as one 8-byte store.
template <size_t M>
void put_row(const uint8_t* ch, size_t j, uint8_t* out) {
  if constexpr (M == 4) {
    const uint64_t left = load32(ch + j * M);
    const uint64_t right = load32(ch + (j + 8) * M);
    const uint64_t row =
        std::endian::native == std::endian::little ? left | right << 32 : left << 32 | right;
    std::memcpy(out, &row, sizeof row);
  } else {
    std::memcpy(out, ch + j * M, M);
    std::memcpy(out + M, ch + (j + 8) * M, M);
  }
}

// Puts character ch, shown as how, at out: 16 dot rows, stride bytes apart,
// of 2 x M bytes each. Dot row y is line 16 (y div 8) + y mod 8 of the left
// cell followed by the line 8 further on (the right cell).
template <size_t M>
void put_character(const uint8_t* ch, shown how, uint8_t* out, size_t stride) {
  switch (how) {
    case shown::plain:
      for (size_t y = 0; y < 16; ++y, out += stride) put_row<M>(ch, 16 * (y / 8) + y % 8, out);
      break;
    case shown::top_to_bottom:
      // Line j comes from the other vertical half, same horizontal half, line 7 - j mod 8.
      for (size_t y = 0; y < 16; ++y, out += stride)
        put_row<M>(ch, (16 * (y / 8) + y % 8) ^ 23, out);
      break;
    default:
      // Each half shows the other half's line mirrored.
      for (size_t y = 0; y < 16; ++y, out += stride) {
        const size_t j = 16 * (y / 8) + y % 8;
        mirror_line<M>(ch + (j + 8) * M, out);
        mirror_line<M>(ch + j * M, out + M);
      }
      break;
  }
}

// Decodes every entry into out, rewriting the mirrored ones; character n is
// read at chars + n x 128 - first.
template <size_t M>
void lay_out(const uint8_t* chars, size_t first, uint8_t* out, uint16_t* map, uint32_t data_size,
             size_t width, size_t height) {
  const size_t stride = width * 2 * M;
  uint16_t n = 0;
  for (size_t r = 0, i = 0; r < height; ++r) {
    uint8_t* band = out + r * 16 * stride;
    for (size_t c = 0; c < width; ++c, ++i) {
      const shown how = classify<M>(map[i], data_size, &n);
      if (how != shown::plain) map[i] = n;
      put_character<M>(chars + (size_t{n} * kUnit - first), how, band + c * 2 * M, stride);
    }
  }
}

template <size_t M>
result_t decode(const uint8_t* chars, uint8_t* dots, uint16_t* map, uint32_t data_size,
                size_t width, size_t height) {
  const size_t count = width * height;
  // A failing entry leaves the dot image untouched, with the mirrored entries
  // before it rewritten: so every entry is checked before any dot is written.
  uint16_t n = 0;
  uint16_t lowest = UINT16_MAX;
  uint16_t highest = 0;
  for (size_t i = 0; i < count; ++i) {
    const shown how = classify<M>(map[i], data_size, &n);
    if (how != shown::refused) {
      if (n < lowest) lowest = n;
      if (n > highest) highest = n;
      continue;
    }
    for (size_t k = 0; k < i; ++k) {
      if (classify<M>(map[k], data_size, &n) != shown::plain) map[k] = n;
    }
    return RES_BAD_ARG;
  }

  // The bytes read: from the lowest character named to the end of the highest.
  const size_t first = size_t{lowest} * kUnit;
  const size_t span = size_t{highest} * kUnit + kLines * M - first;
  const size_t image_size = count * kLines * M;
  const std::less<const uint8_t*> before;
  const bool shared =
      before(dots, chars + first + span) && before(chars + first, dots + image_size);
  if (!shared) {
    lay_out<M>(chars, 0, dots, map, data_size, width, height);
    return RES_OK;
  }
  // The dots overlap the characters (a job may decode into its character
  // buffer): every character is read before the first dot is written, from a
  // copy of the characters or into a laid-out image, whichever is smaller.
  if (span <= image_size) {
    heap_block copy(span);
    if (!copy) return RES_NO_MEMORY;
    std::memcpy(copy.get(), chars + first, span);
    lay_out<M>(copy.get(), first, dots, map, data_size, width, height);
  } else {
    heap_block laid(image_size);
    if (!laid) return RES_NO_MEMORY;
    lay_out<M>(chars, 0, laid.get(), map, data_size, width, height);
    std::memcpy(dots, laid.get(), image_size);
  }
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
    mirror_line<4>(source, destination);
  } else if (mode == 8) {
    mirror_line<8>(source, destination);
  } else if (mode == 16) {
    mirror_line<16>(source, destination);
  } else {
    // mode / 8 bytes per dot, kept in their order.
    const size_t dot = mode / 8;
    for (size_t i = 0; i < 8; ++i) std::memmove(destination + i * dot, source + (7 - i) * dot, dot);
  }
  return RES_OK;
}
