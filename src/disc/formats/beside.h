// The files a descriptor names or has beside it, and reading a descriptor whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "disc/sectors/image_bytes.h"

// The data file that a descriptor names: only the name's last component,
// looked up beside the descriptor (or, with no such file, a name that differs
// only in case). An empty path when the name is empty, "." or "..".
std::filesystem::path file_beside(const std::filesystem::path& descriptor, std::string_view name);

// The file beside path with the same name but the extension ext (".mds"),
// matched without regard to case; empty when there is none.
std::filesystem::path sibling_with_extension(const std::filesystem::path& path,
                                             std::string_view ext);

// Reads the whole of a small descriptor (at most limit bytes) into text; false
// when it is larger or cannot be read.
bool read_whole(image_bytes& file, uint64_t limit, std::string* text);
