// The PRS codec: check_prs, dec_prs and the plain baseline decoder on blocks
// that enc_prs made from four kinds of data, and enc_prs itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "prs/prs.h"
#include "support/prs_baseline.h"
#include "support/prs_samples.h"

namespace {

using bytes = std::vector<uint8_t>;

// An input in plain form and as enc_prs packed it. The check and decode benchmarks read block, and
// the decoders' output is compared with plain; BM_enc_prs starts from plain and packs it again.
struct sample {
  bytes plain;
  bytes block;
};

// Made once per kind and size and process: the data and its compressed block.
const sample& sample_for(prs_sample_kind kind, size_t size) {
  // Map nodes stay where they are when others are added, so a reference handed out earlier remains
  // valid.
  static std::map<std::pair<prs_sample_kind, size_t>, sample> made;
  auto [at, fresh] = made.try_emplace({kind, size});
  if (fresh) {
    sample& s = at->second;
    s.plain = prs_sample(kind, size, 0x5eed);
    // Sized for the worst case first, then cut to the written length below, because BM_check_prs
    // takes the block's end from its size.
    s.block.resize(enc_prs_bound(size));
    size_t written = 0;
    if (enc_prs(s.plain.data(), size, s.block.data(), s.block.size(), &written) != RES_OK) {
      std::fprintf(stderr, "enc_prs failed on %s/%zu\n", prs_sample_name(kind), size);
      // Returning instead would leave a half-made entry in the map, which the next call would take
      // as finished.
      std::abort();
    }
    s.block.resize(written);
  }
  return at->second;
}

prs_sample_kind kind_of(const benchmark::State& state) {
  return static_cast<prs_sample_kind>(state.range(0));
}

void label(benchmark::State& state) { state.SetLabel(prs_sample_name(kind_of(state))); }

void BM_check_prs(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(1));
  // Fetched before the clock is read, so making the sample on first use stays out of the x_memcpy
  // figure.
  const sample& s = sample_for(kind_of(state), size);
  const uint8_t* start = s.block.data();
  const uint8_t* end = start + s.block.size();
  const bench_time started = bench_now();
  for (auto _ : state) {
    int32_t compressed = 0, decompressed = 0;
    benchmark::DoNotOptimize(check_prs(start, end, &compressed, &decompressed));
    benchmark::DoNotOptimize(decompressed);
  }
  // Counts the decompressed size, not the block's, so the rate compares directly with the
  // decoders'.
  report_throughput(state, size, started);
  label(state);
}

void BM_dec_prs(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(1));
  const sample& s = sample_for(kind_of(state), size);
  bytes out(size);
  const bench_time started = bench_now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(dec_prs(s.block.data(), out.data()));
    benchmark::ClobberMemory();
  }
  report_throughput(state, size, started);
  label(state);
  // Compared once, after the figures are taken: it covers the last decoding and adds nothing to
  // the measured time.
  if (out != s.plain) state.SkipWithError("dec_prs output differs");
}

void BM_baseline_dec_prs(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(1));
  // The same cached block that BM_dec_prs decodes, so the two rates differ by decoder and not by
  // data.
  const sample& s = sample_for(kind_of(state), size);
  bytes out(size);
  const bench_time started = bench_now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(baseline_dec_prs(s.block.data(), out.data()));
    benchmark::ClobberMemory();
  }
  report_throughput(state, size, started);
  label(state);
  if (out != s.plain) state.SkipWithError("baseline output differs");
}

// Bytes in per second, and the compressed size per input size.
void BM_enc_prs(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(1));
  const sample& s = sample_for(kind_of(state), size);
  bytes out(enc_prs_bound(size));
  size_t written = 0;
  const bench_time started = bench_now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(enc_prs(s.plain.data(), size, out.data(), out.size(), &written));
    benchmark::ClobberMemory();
  }
  report_throughput(state, size, started);
  // written holds the last iteration's result; 256 bytes from 1024 would give 0.25, so smaller is
  // better.
  state.counters["size_ratio"] = static_cast<double>(written) / static_cast<double>(size);
  label(state);
}

// Every kind at 1 KiB, 64 KiB and 16 MiB.
void kinds(benchmark::internal::Benchmark* b) {
  // The argument order matters: kind_of reads range(0) and the benchmarks read the size from
  // range(1).
  for (int kind = 0; kind < 4; ++kind)
    for (int64_t size : {int64_t{1} << 10, int64_t{1} << 16, int64_t{1} << 24})
      b->Args({kind, size});
  b->ArgNames({"kind", "bytes"});
}

// Mixed data from 1 KiB to 64 MiB, to show the cost linear in size.
void scaling(benchmark::internal::Benchmark* b) {
  // Steps of 8 give 2^10, 2^13, 2^16, 2^19, 2^22 and 2^25; the next, 2^28, is past the limit, so
  // 2^26 is added by hand below.
  for (int64_t size = int64_t{1} << 10; size <= int64_t{1} << 26; size *= 8)
    b->Args({static_cast<int64_t>(prs_sample_kind::mixed), size});
  b->Args({static_cast<int64_t>(prs_sample_kind::mixed), int64_t{1} << 26});
  b->ArgNames({"kind", "bytes"});
}

}  // namespace

BENCHMARK(BM_check_prs)->Apply(kinds);
BENCHMARK(BM_dec_prs)->Apply(kinds);
BENCHMARK(BM_baseline_dec_prs)->Apply(kinds);
BENCHMARK(BM_enc_prs)->Apply(kinds);

// The same functions registered again; the separate name lets a filter pick the size sweep alone.
BENCHMARK(BM_check_prs)->Name("BM_check_prs_scaling")->Apply(scaling);
BENCHMARK(BM_dec_prs)->Name("BM_dec_prs_scaling")->Apply(scaling);
BENCHMARK(BM_baseline_dec_prs)->Name("BM_baseline_dec_prs_scaling")->Apply(scaling);
BENCHMARK(BM_enc_prs)->Name("BM_enc_prs_scaling")->Apply(scaling);
