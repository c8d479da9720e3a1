// enc_prs: round trips over sizes and kinds, the item kinds it uses, the
// distance-8192 trap, and its size against a plain greedy compressor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "prs/prs.h"
#include "prs/prs_fixtures.h"
#include "support/prs_baseline.h"
#include "support/prs_samples.h"

namespace {

using prs_fixtures::block_builder;
using prs_fixtures::bytes;
using item_kind = baseline_prs_kind;

constexpr prs_sample_kind kKinds[] = {prs_sample_kind::random, prs_sample_kind::text,
                                      prs_sample_kind::runs, prs_sample_kind::mixed};

bytes compress(const bytes& plain) {
  bytes block(enc_prs_bound(plain.size()));
  size_t written = 0;
  EXPECT_EQ(enc_prs(plain.data(), plain.size(), block.data(), block.size(), &written), RES_OK);
  EXPECT_LE(written, block.size());
  block.resize(written);
  return block;
}

// Compresses, then checks the block against a bound right at its end and
// decodes it back. Returns the block.
bytes round_trip(const bytes& plain) {
  const bytes block = compress(plain);
  int32_t compressed = -7, decompressed = -7;
  EXPECT_EQ(check_prs(block.data(), block.data() + block.size(), &compressed, &decompressed),
            RES_OK);
  EXPECT_EQ(compressed, static_cast<int32_t>(block.size()));
  EXPECT_EQ(decompressed, static_cast<int32_t>(plain.size()));
  if (decompressed != static_cast<int32_t>(plain.size())) return block;
  bytes out(plain.size() + 1);  // never empty: dec_prs refuses a null destination
  EXPECT_EQ(dec_prs(block.data(), out.data()), RES_OK);
  out.pop_back();
  EXPECT_TRUE(out == plain) << "decoded output differs";
  return block;
}

TEST(PrsEncode, RoundTripsOverSizesAndKinds) {
  for (prs_sample_kind kind : kKinds) {
    for (size_t size : {0, 1, 2, 3, 4, 9, 10, 255, 256, 257, 8191, 8192, 8193, 8200, 70000}) {
      SCOPED_TRACE(std::string(prs_sample_name(kind)) + " " + std::to_string(size));
      const bytes plain = prs_sample(kind, size, static_cast<uint32_t>(size));
      const bytes block = round_trip(plain);
      // Nothing grows past a literal for each byte.
      EXPECT_LE(block.size(), size + (size + 2 + 7) / 8 + 2);
    }
  }
}

TEST(PrsEncode, RepetitiveInputsCompressWell) {
  for (size_t period = 1; period <= 9; ++period) {
    SCOPED_TRACE(period);
    bytes plain(5000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i % period * 37);
    // Copies of 256 bytes at 3 bytes and 2 bits each, after period literals.
    EXPECT_LE(round_trip(plain).size(), 80u);
  }
  const bytes run(1 << 20, 0x77);
  EXPECT_LE(round_trip(run).size(), (run.size() / 256) * 13 / 4 + 16);
}

TEST(PrsEncode, UsesEveryItemKind) {
  const bytes block = round_trip(prs_mixed(1 << 16, 3));
  bool seen[4] = {};
  for (const auto& item : baseline_prs_items(block.data()))
    seen[static_cast<int>(item.kind)] = true;
  EXPECT_TRUE(seen[static_cast<int>(item_kind::literal)]);
  EXPECT_TRUE(seen[static_cast<int>(item_kind::short_copy)]);
  EXPECT_TRUE(seen[static_cast<int>(item_kind::long_copy)]);
  EXPECT_TRUE(seen[static_cast<int>(item_kind::long_copy_counted)]);
}

// Random bytes repeated exactly 8192 bytes later: the only matches lie at
// distance 8192, which only the count-in-word form can code.
TEST(PrsEncode, MatchesAtDistance8192) {
  for (size_t repeated : {3, 9, 10, 300, 8192}) {
    SCOPED_TRACE(repeated);
    bytes plain = prs_random_bytes(8192, 11);
    plain.insert(plain.end(), plain.begin(), plain.begin() + static_cast<ptrdiff_t>(repeated));
    const bytes block = round_trip(plain);
    size_t far = 0;
    for (const auto& item : baseline_prs_items(block.data())) {
      if (item.distance != 8192) continue;
      EXPECT_EQ(item.kind, item_kind::long_copy);
      far += item.count;
    }
    EXPECT_GE(far, repeated - 2);
  }
}

TEST(PrsEncode, BadArguments) {
  const uint8_t in[4] = {1, 2, 3, 4};
  uint8_t out[16];
  size_t written = 99;
  EXPECT_EQ(enc_prs(nullptr, 4, out, sizeof out, &written), RES_BAD_ARG);
  EXPECT_EQ(enc_prs(in, 4, nullptr, sizeof out, &written), RES_BAD_ARG);
  EXPECT_EQ(enc_prs(in, 4, out, sizeof out, nullptr), RES_BAD_ARG);
  EXPECT_EQ(enc_prs(in, 4, out, enc_prs_bound(4) - 1, &written), RES_BAD_ARG);
  EXPECT_EQ(written, 99u);
  EXPECT_EQ(enc_prs(nullptr, 0, out, sizeof out, &written), RES_OK);
  EXPECT_EQ(written, 3u);
}

// A plain greedy compressor: at each position the longest match in the whole
// window (the nearest of equal ones), in its cheapest form, else a literal.
size_t greedy_size(const bytes& in) {
  block_builder b;
  const size_t n = in.size();
  size_t pos = 0;
  while (pos < n) {
    const size_t most = std::min<size_t>(256, n - pos);
    size_t length = 0, distance = 0;
    for (size_t d = 1; d <= std::min<size_t>(8192, pos) && length < most; ++d) {
      size_t l = 0;
      while (l < most && in[pos + l] == in[pos + l - d]) ++l;
      if (l > length) length = l, distance = d;
    }
    if (distance == 8192) length = std::min<size_t>(length, 9);
    const unsigned count = static_cast<unsigned>(length), at = static_cast<unsigned>(distance);
    if (length >= 2 && length <= 5 && distance <= 256) {
      b.short_copy(count, at);
    } else if (length >= 3 && length <= 9) {
      b.long_copy(count, at);
    } else if (length >= 10) {
      b.long_copy_counted(count, at);
    } else {
      b.literal(in[pos]);
      length = 1;
    }
    pos += length;
  }
  return b.end().size();
}

TEST(PrsEncode, NoLargerThanGreedy) {
  for (prs_sample_kind kind : kKinds) {
    SCOPED_TRACE(prs_sample_name(kind));
    const bytes plain = prs_sample(kind, 24 * 1024, 5);
    EXPECT_LE(compress(plain).size(), greedy_size(plain));
  }
}

}  // namespace
