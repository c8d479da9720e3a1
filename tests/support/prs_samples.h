// Input data of four kinds for PRS compression, shared by the benchmarks and
// the tests: each generator is deterministic for its seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class prs_sample_kind { random, text, runs, mixed };

// Bytes that do not compress.
std::vector<uint8_t> prs_random_bytes(size_t size, uint32_t seed);
// Words of a fixed vocabulary, frequent ones more often, with spaces, full
// stops and line breaks.
std::vector<uint8_t> prs_text_like(size_t size, uint32_t seed);
// Runs of one byte value, 64 to 2047 bytes each.
std::vector<uint8_t> prs_long_runs(size_t size, uint32_t seed);
// A mix of literals, short repeats from near and far, and long repeats
// (some overlapping themselves), as a compressor turns into every item kind.
std::vector<uint8_t> prs_mixed(size_t size, uint32_t seed);

std::vector<uint8_t> prs_sample(prs_sample_kind kind, size_t size, uint32_t seed);
const char* prs_sample_name(prs_sample_kind kind);
