// A drive letter that names a disc image, and reads through the file reader.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "disc/formats/image_open.h"
#include "program/drive_letter.h"
#include "program/source_in_use.h"
#include "reader/fread_chk.h"
#include "support/disc_builder.h"
#include "support/temp_files.h"
#include "texts/con_out.h"
#include "texts/reasons.h"

namespace image_test {

using testing_support::bytes;

class ImageTest : public ::testing::Test {
protected:
  void SetUp() override { con_set_encoding(text_encoding::utf8); }
  void TearDown() override {
    drive_.reset();
    testing_support::unset_env("TESK_DRIVE_Q");
  }

  // Drive q: reads the disc image (or cue sheet) at path, opened as the
  // dialogue opens it for the run.
  void use_disc(const std::filesystem::path& path) {
    testing_support::set_env_path("TESK_DRIVE_Q", path);
    drive_.reset();
    drive_.emplace(open_drive('q'));
  }

  // Runs fread_chk on q:\name into buffer_ (length + 16 bytes of 0xEE) and
  // returns the result; printed gets what it wrote.
  result_t read(const std::string& name, uint8_t partial, int32_t length, int32_t offset,
                std::string* printed = nullptr) {
    buffer_.assign(static_cast<size_t>(length) + 16, 0xEE);
    const std::string path = "q:\\" + name;
    ::testing::internal::CaptureStdout();
    result_t r = fread_chk(path.c_str(), buffer_.data(), partial, length, offset);
    std::string out = ::testing::internal::GetCapturedStdout();
    if (printed != nullptr) *printed = out;
    return r;
  }

  static std::string not_found(const std::string& name) {
    return "Error!  ファイルが見つかりません。> q:\\" + name + "\n";
  }

  testing_support::temp_dir dir_;
  bytes buffer_;
  std::optional<source_in_use> drive_;
};

// Opens path as open_disc does, with the reason as its text in *why.
inline source_outcome open_disc_text(const std::filesystem::path& path, disc_image* disc,
                                     std::string* why) {
  reason found;
  const source_outcome outcome = open_disc(path, disc, &found);
  *why = reason_text(found);
  return outcome;
}

}  // namespace image_test
