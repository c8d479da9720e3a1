#include "characters.h"

namespace {

constexpr uint32_t kUnit = 128;
constexpr uint16_t kFlipH = 1024;
constexpr uint16_t kFlipV = 2048;

// The stored bytes of the character at place (cx, cy): four 8 x 8 cells
// (top-left, top-right, bottom-left, bottom-right), lines of 8 dots, at 4 bits
// the left dot of each pair in the high nibble. mirror_x / mirror_y read the
// place mirrored. The first byte holds the bits per dot so that the keys of
// the two depths never meet.
std::string character_bytes(const canvas& c, uint32_t cx, uint32_t cy, uint16_t bits, bool mirror_x,
                            bool mirror_y) {
  std::string out;
  out.reserve(1 + 32u * bits);
  out.push_back(static_cast<char>(bits));
  for (uint32_t j = 0; j < 32; ++j) {
    const uint32_t cell = j / 8;
    const uint32_t y = (cell / 2) * 8 + j % 8;
    for (uint32_t i = 0; i < 8; i += (bits == 4 ? 2 : 1)) {
      auto dot = [&](uint32_t x) {
        const uint32_t px = mirror_x ? 15 - x : x;
        const uint32_t py = mirror_y ? 15 - y : y;
        return c.at(cx * 16 + px, cy * 16 + py);
      };
      const uint32_t x = (cell % 2) * 8 + i;
      if (bits == 4) {
        out.push_back(static_cast<char>((dot(x) & 0x0F) << 4 | (dot(x + 1) & 0x0F)));
      } else {
        out.push_back(static_cast<char>(dot(x)));
      }
    }
  }
  return out;
}

}  // namespace

char_store::char_store(uint32_t size) : data_size(size), data(2 * kUnit, 0) {
  // The empty character at unit 0, at either depth.
  known[std::string(1, 4) + std::string(128, '\0')] = 0;
  known[std::string(1, 8) + std::string(256, '\0')] = 0;
}

bool cut_characters(const canvas& picture, uint16_t bits, uint32_t max_entry, char_store& store,
                    char_entries* entries, std::string* error) {
  const uint32_t size = 32u * bits;
  const uint32_t data_units = store.data_size / kUnit;
  // A flag is read as such only when the flagged value lies past the data.
  auto flag_fits = [&](uint32_t value) { return value > data_units && value <= max_entry; };

  entries->clear();
  for (uint32_t cy = 0; cy < picture.height / 16; ++cy) {
    for (uint32_t cx = 0; cx < picture.width / 16; ++cx) {
      const std::string plain = character_bytes(picture, cx, cy, bits, false, false);
      if (auto it = store.known.find(plain); it != store.known.end()) {
        entries->push_back(static_cast<uint16_t>(it->second));
        continue;
      }
      auto h = store.known.find(character_bytes(picture, cx, cy, bits, true, false));
      if (h != store.known.end() && h->second + kFlipH < 2048 && flag_fits(h->second + kFlipH)) {
        entries->push_back(static_cast<uint16_t>(h->second + kFlipH));
        continue;
      }
      auto v = store.known.find(character_bytes(picture, cx, cy, bits, false, true));
      if (v != store.known.end() && flag_fits(v->second + kFlipV)) {
        entries->push_back(static_cast<uint16_t>(v->second + kFlipV));
        continue;
      }
      // A new character; those of 8 bits per dot start at an even unit.
      if (bits == 8 && store.data.size() % (2 * kUnit) != 0)
        store.data.resize(store.data.size() + kUnit, 0);
      const uint32_t unit = static_cast<uint32_t>(store.data.size() / kUnit);
      if (store.data.size() + size > store.data_size) {
        *error = "characters exceed " + std::to_string(store.data_size) + " bytes";
        return false;
      }
      store.data.insert(store.data.end(), plain.begin() + 1, plain.end());
      store.known[plain] = unit;
      entries->push_back(static_cast<uint16_t>(unit));
    }
  }
  return true;
}
