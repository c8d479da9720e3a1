// Where the jobs hand over a finished dot image: the one place that decides
// the file's folder and writer before the writer makes it (from run_state():
// output_folder, writer, no_clobber), and that tells what became of each
// picture (common/picture_event.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/result_codes.h"

class work_crew;

// The job begins to build the picture file_name: whatever fails before the
// picture is handed over is its failure.
void picture_begin(const char* file_name);

// Writes the picture named file_name (such as "MENUEN_1.BMP"); the arguments
// and results are those of bmp_out. Without a writer in run_state() (the
// dialogue) it is bmp_out to file_name. Under a writer a failure is told as
// the picture's end (the result is then -1), and a file kept under
// no_clobber gives 0. A picture of a writer written behind (PNG) is handed
// over instead: its rows are taken, compressed on a worker thread while the
// job goes on, and the picture is written and its end told later, in order.
// The result is then 0, or -1 for a picture that failed at once.
result_t picture_out(const char* file_name, const uint8_t* table, const uint8_t* dots,
                     uint32_t width, uint32_t height, uint16_t bits);

// Writes every picture handed over and tells each one's end, oldest first.
// Called before anything else is reported, so that the report keeps the
// pictures' order; a call made while an end is being told returns at once
// (the settle in progress goes on in order).
void picture_out_settle();

// Settles and lets the worker threads go: called when the run's writer is
// about to change.
void picture_out_finish();

// The worker threads that compress PNG pictures, started if they are not
// yet, for other work of the run to share until picture_out_finish; nullptr
// when out of memory. Its workers() is 0 where the host has no threads.
work_crew* picture_out_crew();

// The name of the file that the picture file_name becomes under the run's
// writer (MENUEN_1.PNG for PNG).
std::string picture_file_name(const char* file_name);
