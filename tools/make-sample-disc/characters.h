// Cutting pictures into 16 x 16-dot characters the way the game's tools store
// them: each distinct character once, mirrored copies named by flip flags.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "canvas.h"

// The character data of one game file.
struct char_store {
  explicit char_store(uint32_t data_size);

  uint32_t data_size;                     // the bytes the extractor takes as character data
  std::vector<uint8_t> data;              // characters stored so far, from unit 0
  std::map<std::string, uint32_t> known;  // bits per dot, then the bytes -> unit
};

// Entries of a map, before the stored form: character unit plus flip flags.
using char_entries = std::vector<uint16_t>;

// Cuts the canvas (a multiple of 16 dots each way) into characters of bits
// (4 or 8) per dot, adds the new ones to store and gives the entry of every
// place, row by row. A flagged entry stays at most max_entry. Unit 0 is the
// empty character (all dots 0). Returns false, with a reason in error, when
// the characters outgrow the store's data size.
bool cut_characters(const canvas& picture, uint16_t bits, uint32_t max_entry, char_store& store,
                    char_entries* entries, std::string* error);
