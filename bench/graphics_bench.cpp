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
#include "graphics/colour.h"
#include "graphics/cut_0img.h"
#include "graphics/dec_ss_tile.h"
#include "graphics/pnb.h"
#include "output/bmp_out.h"
#include "output/dot_layout.h"
#include "output/png_out.h"

#if defined(TESK_SAMPLE_PICTURES)
#include "sample_pictures.h"
#endif
#if defined(TESK_BENCH_ZLIB)
#include <zlib.h>
#endif
#if defined(TESK_LIBDEFLATE)
#include <libdeflate.h>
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

using path_writer = result_t (*)(const char*, const uint8_t*, const uint8_t*, uint32_t, uint32_t,
                                 uint16_t, picture_commit*);

size_t bmp_file_size(uint32_t width, uint32_t height, uint16_t bits) {
  return 54 + (bits < 16 ? 4u << bits : 0) + (size_t{width} * bits + 31) / 32 * 4 * height;
}

// A whole picture file of random dots, created anew (replacing the last one);
// bytes/s counts the size of the picture's BMP file, for both writers. Sizes:
// a full 4-bit screen, the largest 8-bit screen the screen job passes, a small
// menu picture.
void bench_writer(benchmark::State& state, path_writer writer, const char* name) {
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
    if (writer(path.c_str(), table.data(), dots.data(), width, height, bits, nullptr) != 0) {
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

// A dot image as the writers take it.
struct dot_picture {
  std::string name;  // BMP file name
  uint32_t width, height;
  uint16_t bits;
  bytes table;
  bytes dots;
};

// The 25 pictures of the sample disc, drawn art rather than noise; none
// where the tools are not built.
const std::vector<dot_picture>& sample_dot_pictures() {
  static const std::vector<dot_picture> made = [] {
    std::vector<dot_picture> pictures;
#if defined(TESK_SAMPLE_PICTURES)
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
      pictures.push_back({p.file, p.width, p.height, p.bits, p.colour_table, std::move(dots)});
    }
#endif
    return pictures;
  }();
  return made;
}

// High-entropy pictures: random dots at the writer benchmarks' sizes.
const std::vector<dot_picture>& random_dot_pictures() {
  static const std::vector<dot_picture> made = [] {
    std::vector<dot_picture> pictures;
    const uint32_t kSizes[][3] = {{1024, 512, 4}, {704, 512, 8}, {48, 40, 8}};
    uint32_t seed = 3;
    for (const auto& size : kSizes) {
      const size_t row = (size_t{size[0]} * size[2] + 31) / 32 * 4;
      pictures.push_back({"RANDOM" + std::to_string(seed) + ".BMP", size[0], size[1],
                          static_cast<uint16_t>(size[2]), random_bytes(1024, seed + 100),
                          random_bytes(row * size[1], seed)});
      ++seed;
    }
    return pictures;
  }();
  return made;
}

#if defined(TESK_SAMPLE_PICTURES)
// The sample disc's pictures written one after another as BMP (0) or PNG
// (1); bytes/s counts their BMP sizes.
void BM_sample_pictures(benchmark::State& state) {
  const bool png = state.range(0) != 0;
  const bench_folder folder;
  std::vector<std::string> paths;
  size_t total = 0;
  for (const dot_picture& p : sample_dot_pictures()) {
    paths.push_back(folder.file(p.name.substr(0, p.name.size() - 4) + (png ? ".PNG" : ".BMP")));
    total += bmp_file_size(p.width, p.height, p.bits);
  }
  const path_writer writer = png ? png_out : bmp_out;
  quiet_stdout quiet;
  const bench_time started = bench_now();
  for (auto _ : state) {
    for (size_t i = 0; i < paths.size(); ++i) {
      const dot_picture& p = sample_dot_pictures()[i];
      if (writer(paths[i].c_str(), p.table.data(), p.dots.data(), p.width, p.height, p.bits,
                 nullptr) != 0) {
        state.SkipWithError("the writer failed");
        return;
      }
    }
  }
  report_throughput(state, total, started);
}
BENCHMARK(BM_sample_pictures)->ArgName("png")->Arg(0)->Arg(1)->UseRealTime();
#endif

// The PNG deflate back ends on the same rows, the bytes that png_out
// compresses: zlib (0) and libdeflate (1) at a level, on the sample
// pictures (0) or the random ones (1), one picture after another.
// png_bytes is the compressed size of the whole set, x_zlib6 that size over
// zlib level 6's; bytes/s counts the rows.
enum deflate_backend { kZlib, kLibdeflate };

using rows_set = std::vector<bytes>;

const rows_set& rows_of(int set) {
  static rows_set made[2];
  rows_set& rows = made[set];
  if (rows.empty()) {
    for (const dot_picture& p : set == 0 ? sample_dot_pictures() : random_dot_pictures()) {
      dot_layout layout;
      const dot_image image{p.table.data(), p.dots.data(), p.width, p.height, p.bits};
      if (check_dot_image(image, &layout) != RES_OK) continue;
      bytes r(png_rows_size(layout, p.height));
      png_put_rows(image, layout, r.data());
      rows.push_back(std::move(r));
    }
  }
  return rows;
}

// Compresses in as one zlib stream into out (resized to fit); 0 when the
// back end is not built in or fails.
size_t deflate_with(deflate_backend backend, int level, const bytes& in, bytes& out) {
#if defined(TESK_BENCH_ZLIB)
  if (backend == kZlib) {
    out.resize(compressBound(static_cast<uLong>(in.size())));
    uLongf length = static_cast<uLongf>(out.size());
    return compress2(out.data(), &length, in.data(), static_cast<uLong>(in.size()), level) == Z_OK
               ? length
               : 0;
  }
#endif
#if defined(TESK_LIBDEFLATE)
  if (backend == kLibdeflate) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    if (c == nullptr) return 0;
    out.resize(libdeflate_zlib_compress_bound(c, in.size()));
    const size_t length = libdeflate_zlib_compress(c, in.data(), in.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    return length;
  }
#endif
  (void)backend, (void)level, (void)in, (void)out;
  return 0;
}

void BM_png_deflate(benchmark::State& state) {
  const auto backend = static_cast<deflate_backend>(state.range(0));
  const int level = static_cast<int>(state.range(1));
  const rows_set& rows = rows_of(static_cast<int>(state.range(2)));
  if (rows.empty()) {
    state.SkipWithError("no pictures (the sample pictures come with the tools)");
    return;
  }
  bytes out;
  size_t total = 0, packed = 0, zlib6 = 0;
  for (const bytes& r : rows) {
    total += r.size();
    packed += deflate_with(backend, level, r, out);
    zlib6 += deflate_with(kZlib, 6, r, out);
  }
  if (packed == 0) {
    state.SkipWithError("back end not built in");
    return;
  }
  const bench_time started = bench_now();
  for (auto _ : state) {
    for (const bytes& r : rows) benchmark::DoNotOptimize(deflate_with(backend, level, r, out));
  }
  state.counters["png_bytes"] = static_cast<double>(packed);
  if (zlib6 != 0) state.counters["x_zlib6"] = static_cast<double>(packed) / zlib6;
  report_throughput(state, total, started);
}
void deflate_levels(benchmark::internal::Benchmark* b) {
  b->ArgNames({"libdeflate", "level", "random"});
  for (int set = 0; set < 2; ++set) {
    for (int level : {1, 6, 9}) b->Args({kZlib, level, set});
    for (int level : {1, 5, 6, 7, 8, 9, 10, 12}) b->Args({kLibdeflate, level, set});
  }
  b->UseRealTime();
}
BENCHMARK(BM_png_deflate)->Apply(deflate_levels);

}  // namespace
