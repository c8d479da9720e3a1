// Checks that every picture writer (bmp_out, png_out) must pass in the same
// way: refused arguments, and writes that fail part-way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/result_codes.h"

namespace testing_support {

using picture_writer = result_t (*)(const char* path, const uint8_t* table, const uint8_t* dots,
                                    uint32_t width, uint32_t height, uint16_t bits);

// The names in dir.
std::vector<std::string> entries(const std::filesystem::path& dir);

// Each refused argument gives -501, prints nothing, and leaves an older file
// of the same name as it was and nothing beside it.
void expect_refused_arguments(picture_writer writer, const std::string& file_name);

// A directory where the file should be, and (on POSIX hosts) a full disk with
// and without an older file of the same name: -602, nothing printed, no
// partial file, the older file kept.
void expect_failed_writes_leave_no_partial_file(picture_writer writer,
                                                const std::string& file_name);

}  // namespace testing_support
