// Checks that every picture writer (bmp_out, png_out) must pass in the same
// way: refused arguments, and writes that fail part-way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/result_codes.h"
#include "output/picture_sink.h"
#include "support/bmp_check.h"

namespace testing_support {

using picture_writer = result_t (*)(const char* path, const uint8_t* table, const uint8_t* dots,
                                    uint32_t width, uint32_t height, uint16_t bits,
                                    picture_commit* commit);

// A colour table (blue, green, red, 0) whose entry i is (i*40, i*8, 255-i) as
// red, green, blue; with repeats, entry i has the colour of entry i mod 4.
std::vector<uint8_t> test_colour_table(bool repeats = false);

// A dot image (rows padded to 4 bytes with the byte pad) of palette indices
// (x + 2y) mod 2^bits, or random ones; for 24 bits the index i stands for
// the colour (3i, 2i, i) as red, green, blue, or the colours are random.
struct test_dots {
  std::vector<uint8_t> dots;
  std::vector<uint8_t> indices;  // every dot's index, top row first (1, 4 and 8 bits)
  std::vector<rgb> colours;      // every dot's colour, top row first
};
test_dots make_test_dots(uint32_t width, uint32_t height, uint16_t bits,
                         const std::vector<uint8_t>& table, bool random_dots, uint8_t pad);

// The names in dir.
std::vector<std::string> entries(const std::filesystem::path& dir);

// Each refused argument gives -501, prints nothing, and leaves an older file
// of the same name as it was and nothing beside it.
void expect_refused_arguments(picture_writer writer, const std::string& file_name);

// A directory where the file should be, and (on POSIX hosts) a full disk with
// and without an older file of the same name: -602, nothing printed, no
// partial file, the older file kept, the system's error number handed back.
void expect_failed_writes_leave_no_partial_file(picture_writer writer,
                                                const std::string& file_name);

// Told to keep what exists, the writer takes only a free name: a file, a
// folder, a link to a file and a dangling link all stay as they were, with
// name_taken set, 0 returned, no done line and no temporary file left.
void expect_taken_names_kept(picture_writer writer, const std::string& file_name);

}  // namespace testing_support
