// The sample disc: a complete set of synthetic game files holding pictures
// drawn here, and the 25 pictures that tesk-extract should write from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sample_picture {
  std::string file;                   // BMP file name, such as RESULT1.BMP
  uint32_t width = 0;                 // in dots
  uint32_t height = 0;                // in dots
  uint16_t bits = 0;                  // bits per dot of the BMP file: 4 or 8
  std::vector<uint8_t> colour_table;  // 2^bits entries of blue, green, red, 0
  std::vector<uint8_t> indices;       // one colour table index per dot, top row first
};

// The 25 pictures in the order the menu entries write them: entry 1, 2, 3, 4.
const std::vector<sample_picture>& sample_pictures();

// The BMP file names that menu entry 1 to 4 writes, in order; empty for others.
std::vector<std::string> sample_group(int entry);

struct sample_file {
  std::string name;  // file name at the root of the disc, such as RESULT.PRG
  std::vector<uint8_t> data;
};

// Builds every game file of the sample disc. Returns 0, or -1 with a reason
// in error when a picture does not fit its file's layout.
int sample_disc_files(std::vector<sample_file>* files, std::string* error);

// Writes the sample disc into dir, which is created when missing. An existing
// dir must be empty or hold nothing but files of the sample disc's names (an
// earlier run), which are rewritten; any other entry makes it refuse before
// anything is written. Returns 0, or -1 with a reason in error.
int write_sample_disc(const std::filesystem::path& dir, std::string* error);
