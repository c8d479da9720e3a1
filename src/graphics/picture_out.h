// Where the jobs hand over a finished dot image: the one place that decides
// the file's folder and format before a writer makes it.
#pragma once

#include <cstdint>

#include "console/result_codes.h"

// Writes the picture named file_name (such as "MENUEN_1.BMP"); the arguments
// and results are those of bmp_out.
result_t picture_out(const char* file_name, const uint8_t* table, const uint8_t* dots,
                     uint32_t width, uint32_t height, uint16_t bits);
