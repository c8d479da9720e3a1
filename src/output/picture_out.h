// Where the jobs hand over a finished dot image: the one place that decides
// the file's folder and format before a writer makes it, and that tells what
// became of each picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/result_codes.h"

enum class picture_format { bmp, png };

// What a picture has come to: begun by its job, handed over to be written
// later, or ended as written, kept (its file existed, under no_clobber) or
// failed (the reason held by the reporter). Pictures handed over end in the
// order they were handed over, by picture_out_settle at the latest.
enum class picture_outcome { building, handed, written, kept, failed };

// Where and how pictures are written. Without a target (the dialogue) they
// go into the current folder as BMP, replacing files of the same name.
struct picture_target {
  std::string folder;  // UTF-8, joined to the file name as given; empty: the current folder
  picture_format format = picture_format::bmp;
  bool no_clobber = false;  // a file of the picture's name is kept, never replaced
  // Called with the job's file name when a picture is begun and when it ends.
  void (*observer)(const char* file_name, picture_outcome outcome, void* context) = nullptr;
  void* context = nullptr;
};

// The target for the pictures from now on; nullptr for the dialogue's.
// The target must outlive its use.
void picture_out_set_target(const picture_target* target);

// The job begins to build the picture file_name: whatever fails before the
// picture is handed over is its failure.
void picture_begin(const char* file_name);

// Writes the picture named file_name (such as "MENUEN_1.BMP"); the arguments
// and results are those of bmp_out. Under a target a failure is reported
// here (the result is then -1), and a file kept under no_clobber gives 0.
// A PNG picture under a target is handed over instead: its rows are taken,
// compressed on a worker thread while the job goes on, and the picture is
// written and its end told later, in order. The result is then 0, or -1 for
// a picture that failed at once.
result_t picture_out(const char* file_name, const uint8_t* table, const uint8_t* dots,
                     uint32_t width, uint32_t height, uint16_t bits);

// Writes every picture handed over and tells each one's end, oldest first.
// Called before anything else is reported, so that the report keeps the
// pictures' order; a call made while an end is being told returns at once
// (the settle in progress goes on in order).
void picture_out_settle();

// The name of the file that the picture file_name becomes under the current
// target (MENUEN_1.PNG for PNG).
std::string picture_file_name(const char* file_name);
