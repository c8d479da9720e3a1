// check_prs and dec_prs: the format's examples, every failure, the output
// limit, and agreement with the plain baseline decoder on random blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "prs/prs.h"
#include "prs/prs_fixtures.h"
#include "support/prs_baseline.h"

namespace {

using prs_fixtures::block_builder;
using prs_fixtures::bytes;

// Checks the scanner and the decoder of PRS blocks against hand-made examples, blocks built around
// the output limit, and random blocks. scan_block runs check_prs with a chosen end and catches its
// result and both lengths; decode runs dec_prs into a guarded buffer. dec_prs takes neither an
// input end nor an output size, so a block is scanned before it is decoded and its output length
// must be known. This constant presets the lengths: no real length is negative, so finding it
// again proves that a failing check_prs wrote nothing.
constexpr int32_t kUntouched = -7;
// Fills the output buffer before decoding. A stray write of this same value would go unnoticed.
constexpr uint8_t kGuard = 0xA5;

// What one check_prs call gave back. The lengths keep kUntouched unless the call stores them.
struct scan {
  result_t result;
  int32_t compressed = kUntouched;
  int32_t decompressed = kUntouched;
};

// end is an offset from the block's start and may be less than its size, which is how the tests
// cut a block short without copying it.
scan scan_block(const bytes& block, size_t end) {
  scan s{};
  s.result = check_prs(block.data(), block.data() + end, &s.compressed, &s.decompressed);
  return s;
}

// Decodes into a buffer with guard bytes after the decompressed length, and
// checks that dec_prs wrote exactly that many bytes.
bytes decode(const bytes& block, size_t decompressed) {
  // The 64 extra bytes also keep the pointer non-null when the block decodes to nothing, since
  // dec_prs refuses a null destination.
  bytes out(decompressed + 64, kGuard);
  EXPECT_EQ(dec_prs(block.data(), out.data()), RES_OK);
  for (size_t i = decompressed; i < out.size(); ++i)
    EXPECT_EQ(out[i], kGuard) << "dec_prs wrote past its output at " << i;
  out.resize(decompressed);
  return out;
}

bytes repeat(const bytes& pattern, size_t times) {
  bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
  return out;
}

struct example {
  std::string name;
  bytes block;
  result_t result;
  int32_t compressed;
  int32_t decompressed;
  bytes output;
};

// Control bits are taken from the lowest up: 1 is a literal, 00 a short copy with two count bits,
// 01 a long copy. In short_copy_overlapping, B3 reads 1, 1, 00, 11, 01: two literals, a copy of 3
// + 2 = 5 bytes at distance 2 (FE), then the end marker, 7 bytes in all. In long_copy_counted, the
// word FFF0 has its low three bits zero, so the next byte 13 gives 19 + 1 = 20 bytes at distance
// 2.
std::vector<example> examples() {
  const bytes abcdefg = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67};
  return {
      {"empty", {0x02, 0x00, 0x00}, RES_OK, 3, 0, {}},
      {"short_copy_overlapping",
       {0xB3, 0x41, 0x42, 0xFE, 0x00, 0x00},
       RES_OK,
       6,
       7,
       {0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41}},
      {"code_across_control_bytes",
       {0x7F, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x14, 0xFD, 0x00, 0x00},
       RES_OK,
       12,
       10,
       {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x65, 0x66, 0x67}},
      {"long_copy_before_next_control",
       {0xBF, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0xEA, 0xFF, 0x02, 0x00, 0x00},
       RES_OK,
       12,
       10,
       {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x64, 0x65, 0x66, 0x64}},
      {"long_copy_counted",
       {0x2B, 0x78, 0x79, 0xF0, 0xFF, 0x13, 0x00, 0x00},
       RES_OK,
       8,
       22,
       repeat({0x78, 0x79}, 11)},
      {"distance_one", {0x15, 0x5A, 0xFF, 0xFF, 0x00, 0x00}, RES_OK, 6, 10, bytes(10, 0x5A)},
      {"control_bytes_of_literals_only",
       {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 9, 10, 11, 12, 13, 14, 15, 16, 0x02, 0x00, 0x00},
       RES_OK,
       21,
       16,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      // Bits after the end marker's code and bytes after the block are ignored.
      {"ignored_bits_and_bytes", {0xF2, 0x00, 0x00, 0xFF, 0x13}, RES_OK, 3, 0, {}},
      {"copy_first", {0x00, 0xFF}, RES_BAD_REFERENCE, kUntouched, kUntouched, {}},
      {"distance_8192_is_no_end_marker",
       {0x15, 0x5A, 0x07, 0x00, 0x00, 0x00},
       RES_BAD_REFERENCE,
       kUntouched,
       kUntouched,
       {}},
      {"short_copy_too_far",
       {0x41, 0x5A, 0xFE, 0x00, 0x00},
       RES_BAD_REFERENCE,
       kUntouched,
       kUntouched,
       {}},
      {"long_copy_too_far",
       {0x15, 0x5A, 0xF7, 0xFF, 0x00, 0x00},
       RES_BAD_REFERENCE,
       kUntouched,
       kUntouched,
       {}},
      {"counted_copy_too_far",
       {0x15, 0x5A, 0xF0, 0xFF, 0x00, 0x00, 0x00},
       RES_BAD_REFERENCE,
       kUntouched,
       kUntouched,
       {}},
      {"no_end_marker",
       {0xFF, 1, 2, 3, 4, 5, 6, 7, 8},
       RES_OUT_OF_DATA,
       kUntouched,
       kUntouched,
       {}},
      {"counted_copy_without_count",
       {0x15, 0x5A, 0xF8, 0xFF},
       RES_OUT_OF_DATA,
       kUntouched,
       kUntouched,
       {}},
  };
}

TEST(PrsExamples, ScanAndDecode) {
  for (const example& e : examples()) {
    SCOPED_TRACE(e.name);
    const scan s = scan_block(e.block, e.block.size());
    EXPECT_EQ(s.result, e.result);
    EXPECT_EQ(s.compressed, e.compressed);
    EXPECT_EQ(s.decompressed, e.decompressed);
    // A refused block must not reach dec_prs, which has no bound to stop at.
    if (s.result != RES_OK) continue;
    EXPECT_EQ(decode(e.block, e.output.size()), e.output);
    // One byte more than needed, so that data() is not null for the empty outputs.
    bytes plain(e.output.size() + 1);
    EXPECT_EQ(baseline_dec_prs(e.block.data(), plain.data()), e.output.size());
    // Either output may be left out.
    EXPECT_EQ(check_prs(e.block.data(), e.block.data() + e.block.size(), nullptr, nullptr), RES_OK);
  }
}

// A valid block ends where its end marker does: any bound short of that is
// out of data, down to a bound equal to the start.
TEST(PrsBounds, EveryShortBoundIsOutOfData) {
  for (const example& e : examples()) {
    if (e.result != RES_OK) continue;
    SCOPED_TRACE(e.name);
    // Runs to e.compressed and not to the block's size: ignored_bits_and_bytes holds 5 bytes but
    // is complete after 3, so a bound of 3 or 4 is enough for it.
    for (int32_t end = 0; end < e.compressed; ++end) {
      const scan s = scan_block(e.block, static_cast<size_t>(end));
      EXPECT_EQ(s.result, RES_OUT_OF_DATA) << "end " << end;
      EXPECT_EQ(s.compressed, kUntouched);
      EXPECT_EQ(s.decompressed, kUntouched);
    }
    EXPECT_EQ(scan_block(e.block, static_cast<size_t>(e.compressed)).result, RES_OK);
  }
}

TEST(PrsBounds, BadArguments) {
  const bytes block = {0x02, 0x00, 0x00};
  int32_t compressed = kUntouched, decompressed = kUntouched;
  // An end before the start is a bad argument, whereas an end equal to the start is merely out of
  // data.
  EXPECT_EQ(check_prs(block.data() + 1, block.data(), &compressed, &decompressed), RES_BAD_ARG);
  EXPECT_EQ(check_prs(nullptr, block.data() + 3, &compressed, &decompressed), RES_BAD_ARG);
  EXPECT_EQ(check_prs(block.data(), nullptr, &compressed, &decompressed), RES_BAD_ARG);
  EXPECT_EQ(compressed, kUntouched);
  EXPECT_EQ(decompressed, kUntouched);
  uint8_t out[4];
  EXPECT_EQ(dec_prs(nullptr, out), RES_BAD_ARG);
  EXPECT_EQ(dec_prs(block.data(), nullptr), RES_BAD_ARG);
}

// One literal, then copies of distance 1 up to exactly 2^30 bytes of output.
block_builder block_of_two_to_the_30() {
  block_builder b;
  b.literal(0x33);
  b.long_copy_counted(255, 1);
  // The literal and the first copy make 1 + 255 = 256 bytes; 2^22 - 1 further copies of 256 bring
  // the total to 2^22 * 256 = 2^30.
  for (unsigned i = 1; i < (1u << 22); ++i) b.long_copy_counted(256, 1);
  return b;
}

// These blocks are only scanned, never decoded, so the test needs the compressed bytes but no
// buffer of 2^30 bytes.
TEST(PrsLimit, OutputOfTwoToThe30) {
  block_builder exact = block_of_two_to_the_30();
  // Copied before end() closes the first block, so that both variants can go on from the same 2^30
  // bytes with another item.
  block_builder over = exact;
  block_builder copy_over = exact;
  const bytes at_limit = exact.end();
  const scan s = scan_block(at_limit, at_limit.size());
  EXPECT_EQ(s.result, RES_OK);
  EXPECT_EQ(s.compressed, static_cast<int32_t>(at_limit.size()));
  EXPECT_EQ(s.decompressed, 1 << 30);

  over.literal(0x33);
  const bytes past = over.end();
  const scan p = scan_block(past, past.size());
  EXPECT_EQ(p.result, RES_OUT_OF_DATA);
  EXPECT_EQ(p.compressed, kUntouched);
  EXPECT_EQ(p.decompressed, kUntouched);

  // A copy past the limit fails the same way.
  copy_over.short_copy(2, 1);
  // Two bytes over the limit, reached by one item that starts exactly at it.
  const bytes copy_past = copy_over.end();
  EXPECT_EQ(scan_block(copy_past, copy_past.size()).result, RES_OUT_OF_DATA);
}

// A block of total output bytes whose last eight are the literals of one
// control byte FF, taken with no bits of an earlier control byte pending.
bytes block_ending_in_literals(uint64_t total) {
  block_builder b;
  b.literal(0x33);
  uint64_t produced = 1;
  // Leaves between 101 and 356 bytes for the tail, enough for the literals and two copies of valid
  // length.
  while (total - produced > 100 + 256) {
    b.long_copy_counted(256, 1);
    produced += 256;
  }
  block_builder probe = b;
  probe.long_copy_counted(1, 1);
  probe.long_copy_counted(1, 1);
  // Literals needed to fill up the current control byte. For a total of 2^30, 3 bits are in use,
  // so pad is 5.
  const unsigned pad = (8 - probe.used) % 8;
  // For 2^30 the loop leaves 255 bytes: 255 - 5 - 8 = 242, split into two copies of 121. The split
  // is needed because rest can reach 348, above the 256 that one copy can give.
  const unsigned rest = static_cast<unsigned>(total - produced - pad - 8);
  b.long_copy_counted(rest / 2, 1);
  b.long_copy_counted(rest - rest / 2, 1);
  for (unsigned i = 0; i < pad + 8; ++i) b.literal(static_cast<uint8_t>(i));
  return b.end();
}

TEST(PrsLimit, LiteralsReachingTheLimit) {
  const bytes exact = block_ending_in_literals(uint64_t{1} << 30);
  const scan s = scan_block(exact, exact.size());
  EXPECT_EQ(s.result, RES_OK);
  EXPECT_EQ(s.decompressed, 1 << 30);
  // One byte more puts the limit inside the last group: seven of its eight literals still fit and
  // the eighth goes over.
  const bytes over = block_ending_in_literals((uint64_t{1} << 30) + 1);
  EXPECT_EQ(scan_block(over, over.size()).result, RES_OUT_OF_DATA);
}

// Random valid blocks of every item kind, distances up to 8192 and
// overlapping copies: dec_prs must equal the byte-by-byte baseline.
TEST(PrsOracle, RandomBlocksMatchBaseline) {
  // A fixed seed gives the same blocks on every run, so the round number traced below is enough to
  // find a failing block again.
  std::mt19937 rng(20261222);
  for (int round = 0; round < 300; ++round) {
    block_builder b;
    size_t produced = 0;
    // The first 200 rounds stay at up to 64 items; the last 100 go up to 6000, so that output can
    // grow beyond the 8192-byte reach.
    const size_t items = 1 + rng() % (round < 200 ? 64 : 6000);
    for (size_t i = 0; i < items; ++i) {
      const unsigned pick = rng() % 8;
      // With nothing produced yet a copy would have no source, so the first item is always a run
      // of literals.
      if (produced == 0 || pick < 2) {
        for (unsigned n = 1 + rng() % 12; n > 0; --n, ++produced)
          b.literal(static_cast<uint8_t>(rng()));
        continue;
      }
      // A copy may not reach back before the start of the output, nor further than 8192.
      const unsigned reach = static_cast<unsigned>(std::min<size_t>(produced, 8192));
      // Near distances are frequent, so that overlapping copies are too.
      const unsigned distance = 1 + (rng() % 2 ? rng() % std::min(reach, 16u) : rng() % reach);
      unsigned count;
      // The short form has one distance byte and two count bits: distances up to 256 and 2 to 5
      // bytes. A greater distance falls through to the long form.
      if (pick < 4 && distance <= 256) {
        count = 2 + rng() % 4;
        b.short_copy(count, distance);
      } else if (pick < 6 || distance == 8192) {
        // Distance 8192 must take this form. Its offset bits are all zero, so with a separate
        // count the word would be 0000, the end marker.
        count = 3 + rng() % 7;
        b.long_copy(count, distance);
      } else {
        count = 1 + rng() % 256;
        b.long_copy_counted(count, distance);
      }
      produced += count;
    }
    const bytes block = b.end();
    SCOPED_TRACE(round);
    const scan s = scan_block(block, block.size());
    // ASSERT ends the test here, before a block that failed the scan is decoded.
    ASSERT_EQ(s.result, RES_OK);
    ASSERT_EQ(s.compressed, static_cast<int32_t>(block.size()));
    ASSERT_EQ(s.decompressed, static_cast<int32_t>(produced));
    bytes expected(produced);
    ASSERT_EQ(baseline_dec_prs(block.data(), expected.data()), produced);
    ASSERT_EQ(decode(block, produced), expected);
  }
}

}  // namespace
