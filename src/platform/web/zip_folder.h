// The web page's "Download all": every file under a folder in one zip, with
// the folder's layout, each entry stored as it is (the pictures are
// compressed already or compress little, and storing keeps the zip quick).
#pragma once

#include "common/result_codes.h"

// Writes the files under folder, by their paths relative to it ('/'
// between names) in byte order of those paths, into a new zip at zip_path.
// RES_WRITE_FAILED when the zip cannot be written, RES_READ_FAILED when a
// file cannot be read; a failed zip is removed.
result_t web_zip_folder(const char* folder, const char* zip_path);
