// The graphics stages: map preparation and cropping, character decoding,
// palette conversion and the picture writers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.h"
#include "graphics/bmp_out.h"
#include "graphics/colour.h"
#include "graphics/cut_0img.h"
#include "graphics/dec_ss_tile.h"
#include "graphics/pnb.h"
#include "graphics/png_out.h"

#if defined(TESK_SAMPLE_PICTURES)
#include "sample_pictures.h"
#endif

namespace {

using bytes = std::vector<uint8_t>;

bytes random_bytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  bytes data(size);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  return data;
}

// A stored map (high byte first) of columns x rows entries in bank 3 with a
// two-entry empty border, as the game's screens have: the border names the
// lowest character, the inside one character after another (4 bits per dot).
bytes stored_map(size_t columns, size_t rows) {
  bytes map(2 * columns * rows);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < columns; ++c) {
      const bool border = r < 2 || c < 2 || r + 2 >= rows || c + 2 >= columns;
      const uint16_t value =
          static_cast<uint16_t>(0x3000 | (border ? 0x100 : 0x101 + r * columns + c));
      map[2 * (r * columns + c)] = static_cast<uint8_t>(value >> 8);
      map[2 * (r * columns + c) + 1] = static_cast<uint8_t>(value);
    }
  }
  return map;
}

// opti_ss_pnb, then cut_0img in place, on a fresh copy of the stored map each
// time (both rewrite the map).
void BM_opti_ss_pnb_cut_0img(benchmark::State& state) {
  const uint32_t columns = static_cast<uint32_t>(state.range(0));
  const uint32_t rows = static_cast<uint32_t>(state.range(1));
  const bytes stored = stored_map(columns, rows);
  std::vector<uint16_t> map(columns * rows);
  const bench_time started = bench_now();
  for (auto _ : state) {
    std::memcpy(map.data(), stored.data(), stored.size());
    uint16_t mode = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    if (opti_ss_pnb(map.data(), &mode, columns * rows) != 0 ||
        cut_0img(map.data(), map.data(), &width, &height, columns, rows, 16) != 0) {
      state.SkipWithError("map refused");
      break;
    }
    benchmark::DoNotOptimize(map.data());
  }
  report_throughput(state, stored.size(), started);
}
BENCHMARK(BM_opti_ss_pnb_cut_0img)->ArgNames({"cols", "rows"})->Args({64, 32})->Args({32, 16});

// dec_ss_tile into a separate dot image. The character data is as large as the
// jobs' (360704 bytes for full screens, 88064 for the 32 x 16 menu maps) and
// the map names its characters one after another, wrapping round at its end.
// With mirroring, every other entry is mirrored: top to bottom, and for the
// small data also left to right in turn (with 360704 bytes of data every
// entry below 2048 names a plain character, so only the top-to-bottom flag
// can be told apart).
void BM_dec_ss_tile(benchmark::State& state) {
  const uint32_t columns = static_cast<uint32_t>(state.range(0));
  const uint32_t rows = static_cast<uint32_t>(state.range(1));
  const uint16_t mode = static_cast<uint16_t>(state.range(2));
  const bool mirrored = state.range(3) != 0;
  const uint32_t data_size = columns * rows > 512 ? 360704 : 88064;
  const uint32_t units = data_size / 128;
  const uint32_t step = mode / 4;  // units of 128 bytes per character
  const uint32_t characters = data_size / (32 * mode);

  // A mirror flag counts only where it leads past the data: the lowest
  // character that each flag can mirror, rounded up to a whole character.
  auto lowest = [&](uint32_t flag) {
    const uint32_t n = units >= flag ? units - flag + 1 : 0;
    return (n + step - 1) / step * step;
  };
  const uint32_t last = units - step;  // the last whole character
  const bool left_to_right_too = units < 2048;

  const bytes chars = random_bytes(data_size, 1);
  std::vector<uint16_t> fresh(columns * rows);
  for (uint32_t i = 0; i < fresh.size(); ++i) {
    uint32_t n = (i % characters) * step;
    if (mirrored && i % 2 == 1) {
      const uint32_t flag = left_to_right_too && i % 4 == 3 ? 1024 : 2048;
      const uint32_t low = lowest(flag);
      n = low + n % (last - low + step) / step * step + flag;
    }
    fresh[i] = static_cast<uint16_t>(n);
  }
  std::vector<uint16_t> map(fresh.size());
  const size_t image_size = size_t{32} * mode * columns * rows;
  bytes dots(image_size);
  const bench_time started = bench_now();
  for (auto _ : state) {
    // Mirrored entries are rewritten by each decoding.
    std::memcpy(map.data(), fresh.data(), 2 * fresh.size());
    if (dec_ss_tile(chars.data(), dots.data(), map.data(), data_size, columns, rows, mode) != 0) {
      state.SkipWithError("decoding failed");
      break;
    }
    benchmark::DoNotOptimize(dots.data());
    benchmark::ClobberMemory();
  }
  report_throughput(state, image_size, started);
}
BENCHMARK(BM_dec_ss_tile)
    ->ArgNames({"cols", "rows", "bits", "mirrored"})
    ->ArgsProduct({{64}, {32}, {4, 8}, {0, 1}})
    ->ArgsProduct({{32}, {16}, {4, 8}, {0, 1}});

void BM_conv_ss_pal(benchmark::State& state) {
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  const bytes words = random_bytes(2 * count, 2);
  bytes table(4 * count);
  const bench_time started = bench_now();
  for (auto _ : state) {
    conv_ss_pal(words.data(), table.data(), count);
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
  report_throughput(state, table.size(), started);  // the colour table written
}
BENCHMARK(BM_conv_ss_pal)->ArgName("colours")->Arg(256)->Arg(512);

// Standard output sent to the null device while it lives: bmp_out announces
// every file it writes.
class quiet_stdout {
public:
  quiet_stdout() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::close(null);
    }
  }
  ~quiet_stdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      ::dup2(saved_, 1);
      ::close(saved_);
    }
  }
  quiet_stdout(const quiet_stdout&) = delete;
  quiet_stdout& operator=(const quiet_stdout&) = delete;

private:
  int saved_ = -1;
};

// A folder of its own in the temporary folder for the writers' files,
// removed with them at the end of its scope.
class bench_folder {
public:
  bench_folder()
      : path_(std::filesystem::temp_directory_path() /
              ("tesk-bench-" + std::to_string(::getpid()))) {
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
  }
  ~bench_folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  bench_folder(const bench_folder&) = delete;
  bench_folder& operator=(const bench_folder&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

using picture_writer = result_t (*)(const char*, const uint8_t*, const uint8_t*, uint32_t, uint32_t,
                                    uint16_t);

size_t bmp_file_size(uint32_t width, uint32_t height, uint16_t bits) {
  return 54 + (bits < 16 ? 4u << bits : 0) + (size_t{width} * bits + 31) / 32 * 4 * height;
}

// A whole picture file of random dots, created anew (replacing the last one);
// bytes/s counts the size of the picture's BMP file, for both writers. Sizes:
// a full 4-bit screen, the largest 8-bit screen the screen job passes, a small
// menu picture.
void bench_writer(benchmark::State& state, picture_writer writer, const char* name) {
  const uint32_t width = static_cast<uint32_t>(state.range(0));
  const uint32_t height = static_cast<uint32_t>(state.range(1));
  const uint16_t bits = static_cast<uint16_t>(state.range(2));
  const size_t row = (size_t{width} * bits + 31) / 32 * 4;
  const bytes dots = random_bytes(row * height, 3);
  const bytes table = random_bytes(1024, 4);
  const bench_folder folder;
  const std::string path = folder.file(name);
  quiet_stdout quiet;
  const bench_time started = bench_now();
  for (auto _ : state) {
    if (writer(path.c_str(), table.data(), dots.data(), width, height, bits) != 0) {
      state.SkipWithError("the writer failed");
      break;
    }
  }
  report_throughput(state, bmp_file_size(width, height, bits), started);
}

void BM_bmp_out(benchmark::State& state) { bench_writer(state, bmp_out, "BENCH.BMP"); }
void BM_png_out(benchmark::State& state) { bench_writer(state, png_out, "BENCH.PNG"); }
void writer_sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"width", "height", "bits"})
      ->Args({1024, 512, 4})
      ->Args({704, 512, 8})
      ->Args({48, 40, 8})
      ->UseRealTime();
}
BENCHMARK(BM_bmp_out)->Apply(writer_sizes);
BENCHMARK(BM_png_out)->Apply(writer_sizes);

#if defined(TESK_SAMPLE_PICTURES)
// The 25 pictures of the sample disc, drawn art rather than noise, written
// one after another as BMP (0) or PNG (1); bytes/s counts their BMP sizes.
void BM_sample_pictures(benchmark::State& state) {
  const bool png = state.range(0) != 0;
  struct picture {
    std::string path;
    const sample_picture* source;
    bytes dots;
  };
  const bench_folder folder;
  std::vector<picture> pictures;
  size_t total = 0;
  for (const sample_picture& p : sample_pictures()) {
    const size_t row = (size_t{p.width} * p.bits + 31) / 32 * 4;
    bytes dots(row * p.height, 0);
    for (size_t y = 0; y < p.height; ++y) {
      for (size_t x = 0; x < p.width; ++x) {
        const uint8_t index = p.indices[y * p.width + x];
        if (p.bits == 8)
          dots[y * row + x] = index;
        else
          dots[y * row + x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
      }
    }
    const std::string name = p.file.substr(0, p.file.size() - 4) + (png ? ".PNG" : ".BMP");
    pictures.push_back({folder.file(name), &p, std::move(dots)});
    total += bmp_file_size(p.width, p.height, p.bits);
  }
  const picture_writer writer = png ? png_out : bmp_out;
  quiet_stdout quiet;
  const bench_time started = bench_now();
  for (auto _ : state) {
    for (const picture& p : pictures) {
      if (writer(p.path.c_str(), p.source->colour_table.data(), p.dots.data(), p.source->width,
                 p.source->height, p.source->bits) != 0) {
        state.SkipWithError("the writer failed");
        return;
      }
    }
  }
  report_throughput(state, total, started);
}
BENCHMARK(BM_sample_pictures)->ArgName("png")->Arg(0)->Arg(1)->UseRealTime();
#endif

}  // namespace
