/*
 * Makes pictures with known colours and puts any picture_writer through shared checks, so that
 * each file format meets the same demands. make_test_dots packs the dots as a writer takes them
 * and records the colours expected on reading back. The expect_ functions call the writer in a
 * fresh folder and then compare the result code, the console output and what the folder holds. The
 * full-disk check runs the writer in a child process, because its file size limit must not reach
 * the test program.
 */
#include "support/writer_check.h"

#include <gtest/gtest.h>

#include <random>

#include "support/temp_files.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace testing_support {

// Entries are blue, green, red and a zero byte. For c = 7 they hold 248, 56 and 280 - 256 = 24.
// Blue alone keeps all 256 entries distinct; with repeats only four colours occur, so entry 5
// equals entry 1.
std::vector<uint8_t> test_colour_table(bool repeats) {
  std::vector<uint8_t> table(1024, 0);
  for (uint32_t i = 0; i < 256; ++i) {
    const uint32_t c = repeats ? i % 4 : i;
    table[4 * i] = static_cast<uint8_t>(255 - c);
    table[4 * i + 1] = static_cast<uint8_t>(c * 8);
    table[4 * i + 2] = static_cast<uint8_t>(c * 40);
  }
  return table;
}

test_dots make_test_dots(uint32_t width, uint32_t height, uint16_t bits,
                         const std::vector<uint8_t>& table, bool random_dots, uint8_t pad) {
  // Rows are rounded up to whole 32-bit words: 5 dots of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes.
  const size_t row = (size_t{width} * bits + 31) / 32 * 4;
  // Everything starts as pad, and the dots overwrite only their own bits, so the rest of each row
  // keeps that value.
  test_dots image{bytes(row * height, pad), {}, {}};
  // Seeded by the size, so a picture is the same in each run.
  std::mt19937 random(width * 31 + height);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* at = image.dots.data() + y * row;
    for (uint32_t x = 0; x < width; ++x) {
      // Without random dots the index forms diagonal stripes that shift by two in each row. At 24
      // bits it is only the base for the three channels.
      const uint32_t index = (random_dots ? random() : x + 2 * y) % (bits == 24 ? 256 : 1u << bits);
      switch (bits) {
        case 1:
          // The leftmost dot is the highest bit: x = 10 lands in byte 1 under mask 0x20, with the
          // index shifted left by 5.
          at[x / 8] = static_cast<uint8_t>((at[x / 8] & ~(0x80 >> x % 8)) | index << (7 - x % 8));
          break;
        case 4:
          // Even dots take the high half of the byte, odd ones the low half.
          at[x / 2] = static_cast<uint8_t>(x % 2 ? (at[x / 2] & 0xF0) | index
                                                 : (at[x / 2] & 0x0F) | index << 4);
          break;
        case 8:
          at[x] = static_cast<uint8_t>(index);
          break;
        case 24:
          at[3 * x] = static_cast<uint8_t>(random_dots ? random() : index);          // blue
          at[3 * x + 1] = static_cast<uint8_t>(random_dots ? random() : 2 * index);  // green
          at[3 * x + 2] = static_cast<uint8_t>(random_dots ? random() : 3 * index);  // red
          break;
      }
      if (bits == 24) {
        // Read back from the row, so the expected colour has the same wrapped bytes: index 200
        // gives green 400 - 256 = 144.
        image.colours.push_back({at[3 * x + 2], at[3 * x + 1], at[3 * x]});
      } else {
        image.indices.push_back(static_cast<uint8_t>(index));
        // The table must hold four bytes for each index that the bit depth allows.
        image.colours.push_back({table[4 * index + 2], table[4 * index + 1], table[4 * index]});
      }
    }
  }
  return image;
}

// Lists links by their own names, dangling ones included, in whatever order the system gives.
std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

void expect_refused_arguments(picture_writer writer, const std::string& file_name) {
  struct refused {
    const char* what;
    // False passes a null pointer in place of the buffer.
    bool table, dots;
    uint32_t width, height;
    uint16_t bits;
  };
  const refused kRefused[] = {
      {"16 bits", true, true, 4, 4, 16},  {"32 bits", true, true, 4, 4, 32},
      {"2 bits", true, true, 4, 4, 2},    {"0 bits", true, true, 4, 4, 0},
      {"no table", false, true, 4, 4, 8}, {"no table, 1 bit", false, true, 4, 4, 1},
      {"no dots", true, false, 4, 4, 8},  {"width 0", true, true, 0, 4, 8},
      {"height 0", true, true, 4, 0, 8},
  };
  // Far more than 4 by 4 dots need even at 32 bits (64 bytes), so a refusal can only come from the
  // argument under test.
  const bytes table(1024, 1), dots(4096, 2);
  for (const auto& c : kRefused) {
    temp_dir dir;
    const auto path = dir / file_name;
    // The older file shows whether a refused call touches its target.
    write_file(path, {'o', 'l', 'd'});
    testing::internal::CaptureStdout();
    EXPECT_EQ(writer(path.string().c_str(), c.table ? table.data() : nullptr,
                     c.dots ? dots.data() : nullptr, c.width, c.height, c.bits, nullptr),
              RES_BAD_ARG)
        << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
    EXPECT_EQ(read_file(path), (bytes{'o', 'l', 'd'})) << c.what;
    // A single entry means that no temporary file stayed behind.
    EXPECT_EQ(entries(dir.path()).size(), 1u) << c.what;
  }
}

void expect_failed_writes_leave_no_partial_file(picture_writer writer,
                                                const std::string& file_name) {
  // Random dots: even a compressed file is larger than the file size limit below.
  const bytes table(1024, 0);
  // One byte a dot makes 262144 bytes, well over the limit of 100000.
  bytes dots(512 * 512);
  std::mt19937 random(5);
  for (auto& b : dots) b = static_cast<uint8_t>(random());
  {
    SCOPED_TRACE("directory where the file should be");
    temp_dir dir;
    std::filesystem::create_directory(dir / file_name);
    testing::internal::CaptureStdout();
    EXPECT_EQ(
        writer((dir / file_name).string().c_str(), table.data(), dots.data(), 512, 512, 8, nullptr),
        RES_WRITE_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(std::filesystem::is_directory(dir / file_name));
    EXPECT_EQ(entries(dir.path()).size(), 1u);
  }
#if !defined(_WIN32)
  // A new name is written in place, an existing one under a temporary name.
  for (const bool older : {true, false}) {
    SCOPED_TRACE(older ? "full disk, older file" : "full disk, new name");
    temp_dir dir;
    const auto path = dir / file_name;
    if (older) write_file(path, {'o', 'l', 'd'});
    // The file size limit stands in for a full disk; the child reports the result code.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // By default this signal would kill the child; when it is ignored, the write fails with
      // EFBIG, which the commit is expected to carry.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{100000, 100000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      picture_commit commit;
      const result_t result =
          writer(path.string().c_str(), table.data(), dots.data(), 512, 512, 8, &commit);
      ::_exit(result == RES_WRITE_FAILED && commit.error == EFBIG ? 0 : 1);
    }
    // Failed expectations in the child would not reach this process, so its verdict travels in the
    // exit status: 0 for the expected failure, 1 for anything else.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer did not report -602 with EFBIG";
    // An older file must survive with its contents, while a new name must vanish together with its
    // partial data.
    if (older) {
      EXPECT_EQ(read_file(path), (bytes{'o', 'l', 'd'}));
      EXPECT_EQ(entries(dir.path()), std::vector<std::string>{file_name});
    } else {
      EXPECT_TRUE(entries(dir.path()).empty());
    }
  }
#endif
}

// With keep_existing set, a taken name is no error: the writer returns RES_OK, prints nothing and
// sets name_taken. Each case takes the name in a different way.
void expect_taken_names_kept(picture_writer writer, const std::string& file_name) {
  namespace fs = std::filesystem;
  enum class taken { nothing, file, folder, file_link, dangling_link };
  const struct {
    const char* what;
    taken by;
  } cases[] = {
      {"free name", taken::nothing},
      {"file", taken::file},
      {"folder", taken::folder},
      {"link to a file", taken::file_link},
      {"dangling link", taken::dangling_link},
  };
  const bytes table(1024, 0);
  const bytes dots(16 * 16, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir dir;
    const fs::path path = dir / file_name;
    if (c.by == taken::file) write_file(path, {'o', 'l', 'd'});
    if (c.by == taken::folder) fs::create_directory(path);
    if (c.by == taken::file_link || c.by == taken::dangling_link) {
      if (c.by == taken::file_link) write_file(dir / "other", {'o', 'l', 'd'});
      std::error_code ec;
      // The target is relative to the link's own folder. In the dangling case "other" does not
      // exist, so a writer that followed the link would create it and change the listing.
      fs::create_symlink("other", path, ec);
      if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    }
    // Taken after the setup, so any difference later is the writer's doing.
    const std::vector<std::string> before = entries(dir.path());
    picture_commit commit;
    commit.keep_existing = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(writer(path.string().c_str(), table.data(), dots.data(), 16, 16, 8, &commit), RES_OK);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(commit.name_taken, c.by != taken::nothing);
    if (c.by == taken::nothing) {
      EXPECT_EQ(out, "done > " + path.string() + "\n");
      EXPECT_EQ(entries(dir.path()), std::vector<std::string>{file_name});
      continue;
    }
    EXPECT_EQ(out, "");
    EXPECT_EQ(entries(dir.path()), before);
    if (c.by == taken::file) {
      EXPECT_EQ(read_file(path), (bytes{'o', 'l', 'd'}));
    }
    // symlink_status looks at the link itself, so a link replaced by a regular file would be
    // noticed.
    EXPECT_EQ(fs::symlink_status(path).type(), c.by == taken::folder ? fs::file_type::directory
                                               : c.by == taken::file ? fs::file_type::regular
                                                                     : fs::file_type::symlink);
  }
}

}  // namespace testing_support
