// Where the jobs hand over a finished dot image: the one place that decides
// the file's folder and format before a writer makes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/result_codes.h"

enum class picture_format { bmp, png };

// Where and how pictures are written. Without a target (the dialogue) they
// go into the current folder as BMP, replacing files of the same name.
struct picture_target {
  std::string folder;  // UTF-8, joined to the file name as given; empty: the current folder
  picture_format format = picture_format::bmp;
  bool no_clobber = false;  // an existing file is kept and the picture skipped with a note
  // Called with the job's file name and the result after every picture handed over.
  void (*observer)(const char* file_name, result_t result, void* context) = nullptr;
  void* context = nullptr;
};

// The target for the pictures from now on; nullptr for the dialogue's.
// The target must outlive its use.
void picture_out_set_target(const picture_target* target);

// Writes the picture named file_name (such as "MENUEN_1.BMP"); the arguments
// and results are those of bmp_out. A file kept under no_clobber gives 0.
result_t picture_out(const char* file_name, const uint8_t* table, const uint8_t* dots,
                     uint32_t width, uint32_t height, uint16_t bits);

// The name of the file that the picture file_name becomes under the current
// target (MENUEN_1.PNG for PNG).
std::string picture_file_name(const char* file_name);
