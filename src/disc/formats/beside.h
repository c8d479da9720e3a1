// The files a descriptor names or has beside it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The data file that a descriptor names: only the name's last component,
// looked up beside the descriptor (or, with no such file, a name that differs
// only in case). An empty path when the name is empty, "." or "..".
std::filesystem::path file_beside(const std::filesystem::path& descriptor, std::string_view name);

// The file beside path with the same name but the extension ext (".mds"),
// matched without regard to case; empty when there is none.
std::filesystem::path sibling_with_extension(const std::filesystem::path& path,
                                             std::string_view ext);
