// A plain PRS decoder: one control bit at a time, copies one byte at a time.
// The yardstick for the fast decoder's speed and an oracle for its results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes the block at source into destination, which must hold its whole
// output, and returns the number of bytes written. Like dec_prs it trusts the
// block: check it first.
size_t baseline_dec_prs(const uint8_t* source, uint8_t* destination);

enum class baseline_prs_kind { literal, short_copy, long_copy, long_copy_counted, end };

struct baseline_prs_item {
  baseline_prs_kind kind;
  unsigned count;     // bytes appended
  unsigned distance;  // 0 for literals
  uint8_t value;      // a literal's byte
};

// The items of a block, as baseline_dec_prs reads them, the end marker left
// out. Trusts the block the same way.
std::vector<baseline_prs_item> baseline_prs_items(const uint8_t* source);
