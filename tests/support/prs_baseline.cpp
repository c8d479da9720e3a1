/*
 * Decodes PRS blocks item by item: block_reader takes control bits and data bytes from one shared
 * input pointer, and both public functions call next() until it returns the end item. That item is
 * the only way out of their loops, so a block must contain one.
 */
#include "support/prs_baseline.h"

namespace {

struct block_reader {
  const uint8_t* in;
  unsigned control = 0;
  unsigned left = 0;

  // Bits come lowest first, and a control byte is fetched only when a bit is needed, so data bytes
  // can lie between two control bytes.
  unsigned bit() {
    if (left == 0) {
      control = *in++;
      left = 8;
    }
    const unsigned b = control & 1;
    control >>= 1;
    --left;
    return b;
  }
  unsigned byte() { return *in++; }

  baseline_prs_item next() {
    if (bit()) {
      const uint8_t value = static_cast<uint8_t>(byte());
      return {baseline_prs_kind::literal, 1, 0, value};
    }
    if (bit()) {
      const unsigned word = byte();
      const unsigned full = word | byte() << 8;
      // Must come before the count test, which would take a zero word for a counted copy.
      if (full == 0) return {baseline_prs_kind::end, 0, 0, 0};
      // Bytes FA FF make full 0xFFFA: distance 8192 - 8191 = 1, count 2 + 2 = 4.
      const unsigned distance = 8192 - (full >> 3);
      if (full & 7) return {baseline_prs_kind::long_copy, (full & 7) + 2, distance, 0};
      return {baseline_prs_kind::long_copy_counted, byte() + 1, distance, 0};
    }
    const unsigned x = bit();
    const unsigned y = bit();
    return {baseline_prs_kind::short_copy, 2 * x + y + 2, 256 - byte(), 0};
  }
};

}  // namespace

size_t baseline_dec_prs(const uint8_t* source, uint8_t* destination) {
  block_reader reader{source};
  uint8_t* out = destination;
  for (;;) {
    const baseline_prs_item item = reader.next();
    if (item.kind == baseline_prs_kind::end) return static_cast<size_t>(out - destination);
    if (item.kind == baseline_prs_kind::literal) {
      *out++ = item.value;
      continue;
    }
    // Going byte by byte lets a copy read its own output: distance 1 repeats the last byte.
    for (unsigned n = item.count; n > 0; --n, ++out) *out = *(out - item.distance);
  }
}

std::vector<baseline_prs_item> baseline_prs_items(const uint8_t* source) {
  block_reader reader{source};
  std::vector<baseline_prs_item> items;
  for (baseline_prs_item item = reader.next(); item.kind != baseline_prs_kind::end;
       item = reader.next())
    items.push_back(item);
  return items;
}
