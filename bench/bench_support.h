// What the benchmarks share: the memcpy reference that every stage's speed is
// set against, so that the figures compare from one machine to the next.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

// Bytes per second that memcpy moves between two warm, aligned buffers of n
// bytes: the fastest of several timed batches, measured once per size and
// process.
double memcpy_bytes_per_second(size_t n);

using bench_time = std::chrono::steady_clock::time_point;

// The wall clock that the memcpy reference is timed with.
bench_time bench_now();

// Counts bytes per iteration as the benchmark's bytes/s and adds the counter
// x_memcpy: the stage's speed on the wall clock since started (taken right
// before the benchmark loop) over memcpy's for the same number of bytes.
void report_throughput(benchmark::State& state, size_t bytes, bench_time started);
