// The CHD reader's per-hunk checks: regenerating the parity of raw sectors
// and the CRC-16 of a decoded hunk, each against its plain form.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_support.h"
#include "disc/filters/chd/chd_header.h"
#include "support/chd_baseline.h"
#ifdef TESK_CHD
#include "disc/sectors/cd_parity.h"
#endif

namespace {

using bytes = std::vector<uint8_t>;

constexpr size_t kHunk = 8 * 2448;  // the CD codecs' hunk: eight frames with subcode

bytes random_bytes(size_t size) {
  std::mt19937 random(0xECC);
  bytes data(size);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  return data;
}

#ifdef TESK_CHD
// bytes/s counts the sectors restored; plain (1) is the chain-by-chain form.
void BM_restore_sector(benchmark::State& state) {
  const bool plain = state.range(0) != 0;
  // Eight raw mode 1 sectors of random data.
  bytes sectors = random_bytes(8 * 2352);
  for (size_t at = 0; at < sectors.size(); at += 2352) sectors[at + 15] = 1;
  const bench_time started = bench_now();
  for (auto _ : state) {
    for (size_t at = 0; at < sectors.size(); at += 2352) {
      if (plain)
        baseline_restore_sector(sectors.data() + at);
      else
        cd_restore_parity(sectors.data() + at);
    }
    benchmark::ClobberMemory();
  }
  state.counters["sectors"] = static_cast<double>(sectors.size() / 2352);
  report_throughput(state, sectors.size(), started);
}
BENCHMARK(BM_restore_sector)->ArgName("plain")->Arg(0)->Arg(1);
#endif

// The CRC of a hunk of eight frames (2448 bytes each); plain (1) is the
// bit-by-bit form.
void BM_crc16(benchmark::State& state) {
  const bool plain = state.range(0) != 0;
  const bytes hunk = random_bytes(kHunk);
  const bench_time started = bench_now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(plain ? baseline_crc16(hunk.data(), kHunk)
                                   : chd_crc16(hunk.data(), kHunk));
  }
  report_throughput(state, kHunk, started);
}
BENCHMARK(BM_crc16)->ArgName("plain")->Arg(0)->Arg(1);

}  // namespace
