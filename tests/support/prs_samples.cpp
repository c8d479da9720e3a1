/*
 * Generates test input from a seeded mt19937, with a different kind of repetition in each
 * generator. The three that build repeats append whole pieces until the size is reached and then
 * cut the surplus, so the last piece may be incomplete. prs_sample picks a generator by kind, and
 * prs_sample_name gives the matching label.
 */
#include "support/prs_samples.h"

#include <algorithm>
#include <random>
#include <string>

std::vector<uint8_t> prs_random_bytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

std::vector<uint8_t> prs_text_like(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> words(400);
  for (auto& w : words) {
    const unsigned length = 2 + rng() % 8;
    for (unsigned i = 0; i < length; ++i) w.push_back(static_cast<char>('a' + rng() % 26));
  }
  std::vector<uint8_t> out;
  // A round adds at most 11 bytes, a word of 9 and two separators, so the slack avoids a
  // reallocation.
  out.reserve(size + 16);
  while (out.size() < size) {
    // The inner draw sets a bound from 1 to 400 and the outer one picks below it. Word 0 is
    // possible under every bound, word 399 only under 400, so early words are frequent.
    const std::string& w = words[rng() % (rng() % words.size() + 1)];
    out.insert(out.end(), w.begin(), w.end());
    const unsigned r = rng() % 16;
    if (r == 0) out.push_back('.');
    out.push_back(r == 1 ? '\n' : ' ');
  }
  out.resize(size);
  return out;
}

std::vector<uint8_t> prs_long_runs(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  out.reserve(size + 2048);
  while (out.size() < size) out.insert(out.end(), 64 + rng() % 1984, static_cast<uint8_t>(rng()));
  out.resize(size);
  return out;
}

std::vector<uint8_t> prs_mixed(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  out.reserve(size + 512);
  while (out.size() < size) {
    const unsigned pick = rng() % 10;
    // A copy needs earlier output, so the first 16 bytes are literals; later on about three rounds
    // in ten are.
    if (out.size() < 16 || pick < 3) {
      for (unsigned n = 1 + rng() % 4; n > 0; --n) out.push_back(static_cast<uint8_t>(rng()));
      continue;
    }
    // Short repeats come from near by (often within 256 bytes), long ones from
    // anywhere in the window.
    const bool is_short = pick < 7;
    // Limiting the reach to what is already written keeps the distance inside the data.
    const size_t reach = std::min<size_t>(out.size(), is_short && rng() % 2 ? 256 : 8192);
    const size_t distance = 1 + rng() % reach;
    const size_t count = is_short ? 2 + rng() % 8 : 16 + rng() % 240;
    // The size grows with each push, so the source moves along: distance 2 after "ab" with count 4
    // appends "abab".
    for (size_t i = 0; i < count; ++i) out.push_back(out[out.size() - distance]);
  }
  out.resize(size);
  return out;
}

std::vector<uint8_t> prs_sample(prs_sample_kind kind, size_t size, uint32_t seed) {
  switch (kind) {
    case prs_sample_kind::random:
      return prs_random_bytes(size, seed);
    case prs_sample_kind::text:
      return prs_text_like(size, seed);
    case prs_sample_kind::runs:
      return prs_long_runs(size, seed);
    case prs_sample_kind::mixed:
      break;
  }
  return prs_mixed(size, seed);
}

const char* prs_sample_name(prs_sample_kind kind) {
  switch (kind) {
    case prs_sample_kind::random:
      return "random";
    case prs_sample_kind::text:
      return "text";
    case prs_sample_kind::runs:
      return "runs";
    case prs_sample_kind::mixed:
      break;
  }
  return "mixed";
}
