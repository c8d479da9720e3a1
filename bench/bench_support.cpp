#include "bench_support.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int kBatches = 7;
constexpr auto kBatchTime = std::chrono::milliseconds(5);
constexpr size_t kBytesPerLook = size_t{1} << 20;  // bytes copied between two clock reads
constexpr size_t kPage = 4096;
// The target starts this far past a page boundary: memcpy runs at its best
// with both ends aligned, but a target at the same offset within a page as the
// source slows some processors down.
constexpr size_t kTargetOffset = 1024;

using clock_type = std::chrono::steady_clock;

}  // namespace

double memcpy_bytes_per_second(size_t n) {
  static std::map<size_t, double> measured;
  if (n == 0) return 0;
  if (auto known = measured.find(n); known != measured.end()) return known->second;

  const size_t span = (n + kPage - 1) / kPage * kPage;
  std::vector<unsigned char> block(2 * span + 2 * kPage);
  const uintptr_t at = reinterpret_cast<uintptr_t>(block.data());
  unsigned char* from = block.data() + ((kPage - at % kPage) % kPage);
  unsigned char* to = from + span + kTargetOffset;
  std::memset(from, 0x5A, n);  // warm both ends before timing
  std::memcpy(to, from, n);

  // Enough copies between two looks at the clock that reading it costs nothing.
  const size_t per_look = n < kBytesPerLook ? kBytesPerLook / n : 1;
  double best = 0;
  for (int batch = 0; batch < kBatches; ++batch) {
    size_t copies = 0;
    const clock_type::time_point start = clock_type::now();
    clock_type::duration spent{};
    do {
      for (size_t i = 0; i < per_look; ++i) {
        std::memcpy(to, from, n);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
      }
      copies += per_look;
      spent = clock_type::now() - start;
    } while (spent < kBatchTime);
    const double seconds = std::chrono::duration<double>(spent).count();
    const double rate = static_cast<double>(copies) * static_cast<double>(n) / seconds;
    if (rate > best) best = rate;
  }
  measured[n] = best;
  return best;
}

void report_throughput(benchmark::State& state, size_t bytes, bench_time started) {
  const double seconds = std::chrono::duration<double>(clock_type::now() - started).count();
  const double done = static_cast<double>(state.iterations()) * static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(done));
  if (seconds > 0) state.counters["x_memcpy"] = done / seconds / memcpy_bytes_per_second(bytes);
}

bench_time bench_now() { return clock_type::now(); }
