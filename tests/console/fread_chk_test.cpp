// The game file reader and the way a drive letter reaches a disc directory.
#include "reader/fread_chk.h"

#include <gtest/gtest.h>

#include <optional>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/path_text.h"
#include "program/drive_letter.h"
#include "program/source_in_use.h"
#include "support/temp_files.h"
#include "texts/con_out.h"

using namespace testing_support;

namespace {

class FreadChkTest : public ::testing::Test {
protected:
  void SetUp() override {
    set_env_path("TESK_DRIVE_Q", disc_.path());
    use_drive('q');
    bytes ten;
    for (uint8_t i = 0; i < 10; ++i) ten.push_back(i);
    write_file(disc_ / "TEN.DAT", ten);
    write_file(disc_ / "EMPTY.DAT", {});
    con_set_encoding(text_encoding::utf8);
  }
  void TearDown() override {
    drive_.reset();
    unset_env("TESK_DRIVE_Q");
  }

  // The run's source is where the letter leads, as the dialogue opens it.
  void use_drive(char letter) {
    drive_.reset();
    drive_.emplace(open_drive(letter));
  }

  // Runs fread_chk into a buffer of 16 bytes of 0xEE and returns the result
  // and what it printed.
  result_t read(const char* path, uint8_t partial, int32_t length, int32_t offset,
                std::string* printed = nullptr) {
    buffer_.assign(16, 0xEE);
    ::testing::internal::CaptureStdout();
    result_t r = fread_chk(path, buffer_.data(), partial, length, offset);
    std::string out = ::testing::internal::GetCapturedStdout();
    if (printed != nullptr) *printed = out;
    return r;
  }

  temp_dir disc_;
  bytes buffer_;
  std::optional<source_in_use> drive_;
};

struct read_case {
  const char* path;
  uint8_t partial;
  int32_t length;
  int32_t offset;
  result_t result;
  int bytes_read;  // bytes expected at the start of the buffer, counting up from first
  uint8_t first;
};

TEST_F(FreadChkTest, ExactAndPartialReads) {
  const read_case cases[] = {
      {"q:\\TEN.DAT", 0, 4, 0, 0, 4, 0},     // longer file: only length bytes
      {"q:\\TEN.DAT", 0, 10, 0, 0, 10, 0},   // exactly the file
      {"q:\\TEN.DAT", 0, 6, 6, -601, 4, 6},  // ends before offset + length
      {"q:\\TEN.DAT", 0, 0, 0, 0, 0, 0},     // length 0
      {"q:\\TEN.DAT", 1, 16, 0, 10, 10, 0},  // partial: as far as the file goes
      {"q:\\TEN.DAT", 7, 3, 2, 3, 3, 2},     // any non-zero partial is true
      {"q:\\TEN.DAT", 1, 4, 10, 0, 0, 0},    // offset at the end
      {"q:\\TEN.DAT", 1, 4, 5000, 0, 0, 0},  // offset past the end
      {"q:\\TEN.DAT", 0, 4, 5000, -601, 0, 0},
      {"q:\\TEN.DAT", 1, 4, -1, -601, 0, 0},  // positioning that fails
      {"q:\\EMPTY.DAT", 1, 16, 0, 0, 0, 0},
      {"q:\\EMPTY.DAT", 0, 1, 0, -601, 0, 0},
      {"q:\\TEN.DAT", 0, -1, 0, -501, 0, 0},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.path << " partial " << int{c.partial} << " length "
                                      << c.length << " offset " << c.offset);
    std::string printed;
    EXPECT_EQ(read(c.path, c.partial, c.length, c.offset, &printed), c.result);
    EXPECT_EQ(printed, "");
    for (int i = 0; i < 16; ++i) {
      uint8_t expected = i < c.bytes_read ? static_cast<uint8_t>(c.first + i) : 0xEE;
      EXPECT_EQ(buffer_[i], expected) << "byte " << i;
    }
  }
}

TEST_F(FreadChkTest, MissingArgumentsTouchNothing) {
  uint8_t b[4] = {1, 2, 3, 4};
  EXPECT_EQ(fread_chk(nullptr, b, 0, 4, 0), -501);
  EXPECT_EQ(fread_chk("q:\\TEN.DAT", nullptr, 0, 4, 0), -501);
  EXPECT_EQ(b[0], 1);
}

TEST_F(FreadChkTest, MissingFileIsReportedOnceWithTheLogicalPath) {
  for (uint8_t partial : {0, 1}) {
    std::string printed;
    EXPECT_EQ(read("q:\\NONE.PRG", partial, 4, 0, &printed), -1);
    EXPECT_EQ(printed, "Error!  ファイルが見つかりません。> q:\\NONE.PRG\n");
  }
}

TEST_F(FreadChkTest, LooksUpNamesAsMountedDiscsShowThem) {
  write_file(disc_ / "lower.prg", {'l'});
  write_file(disc_ / "VERSION.DAT;1", {'v'});
  write_file(disc_ / "Both.Bin", {'a'});
  write_file(disc_ / "BOTH.BIN;1", {'b'});
  std::filesystem::create_directory(disc_ / "DIR.DAT");
#if defined(_WIN32)
  // The file system itself ignores case: the name asked for opens Both.Bin.
  constexpr uint8_t kBothUpper = 'a';
#else
  constexpr uint8_t kBothUpper = 'b';
#endif
  struct lookup {
    const char* path;
    int result;
    uint8_t first;
  } cases[] = {
      {"q:\\LOWER.PRG", 1, 'l'},   {"Q:\\lower.prg", 1, 'l'},       {"q:\\VERSION.DAT", 1, 'v'},
      {"q:\\version.dat", 1, 'v'}, {"q:\\BOTH.BIN", 1, kBothUpper}, {"q:\\Both.Bin", 1, 'a'},
      {"q:\\DIR.DAT", -1, 0xEE},   {"q:\\LOWER.PR", -1, 0xEE},
  };
  for (const lookup& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(read(c.path, 1, 4, 0), c.result);
    EXPECT_EQ(buffer_[0], c.first);
  }
}

TEST_F(FreadChkTest, UnsetOrWrongDriveVariable) {
  std::string printed;
  // A letter without a variable leads to /mnt/<letter>, which has no game files here.
  unset_env("TESK_DRIVE_Z");
  use_drive('z');
  EXPECT_EQ(read("z:\\TEN.DAT", 1, 4, 0, &printed), -1);
  EXPECT_EQ(printed, "Error!  ファイルが見つかりません。> z:\\TEN.DAT\n");
  set_env_path("TESK_DRIVE_Z", disc_.path() / "no-such-dir");
  use_drive('Z');
  EXPECT_EQ(read("Z:\\TEN.DAT", 1, 4, 0, &printed), -1);
  EXPECT_EQ(printed, "Error!  ファイルが見つかりません。> Z:\\TEN.DAT\n");
  unset_env("TESK_DRIVE_Z");
}

// A file the folder lists but that may not be read fails as a read does.
TEST_F(FreadChkTest, UnreadableFileIsAReadFailure) {
#if defined(_WIN32)
  GTEST_SKIP() << "permission bits do not stop reading on Windows";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  write_file(disc_ / "LOCKED.DAT", {1});
  ::chmod((disc_ / "LOCKED.DAT").c_str(), 0);
  std::string printed;
  EXPECT_EQ(read("q:\\LOCKED.DAT", 1, 4, 0, &printed), -601);
  EXPECT_EQ(printed, "");
#endif
}

// The drive variable and the folder's entries reach folders of any name:
// the exact name, a name found by looking through the folder, and a file
// whose own name is beyond ASCII.
TEST_F(FreadChkTest, FoldersOfAnyNameAreDiscs) {
  for (const char* folder_name : kWideFolderNames) {
    SCOPED_TRACE(folder_name);
    const std::filesystem::path folder = disc_.path() / platform_path(folder_name);
    std::filesystem::create_directory(folder);
    write_file(folder / "TEN.DAT", {1, 2});
    write_file(folder / "lower.prg;1", {3});
    write_file(folder / platform_path(std::string(folder_name) + ".DAT"), {4});
    set_env_path("TESK_DRIVE_Q", folder);
    use_drive('q');
    const struct {
      std::string path;
      result_t result;
      uint8_t first;
    } cases[] = {{"q:\\TEN.DAT", 2, 1},
                 {"q:\\LOWER.PRG", 1, 3},
                 {std::string("q:\\") + folder_name + ".DAT", 1, 4}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      std::string printed;
      EXPECT_EQ(read(c.path.c_str(), 1, 4, 0, &printed), c.result);
      EXPECT_EQ(printed, "");
      EXPECT_EQ(buffer_[0], c.first);
    }
  }
}

}  // namespace
