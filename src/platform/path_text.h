// Paths as the tool's narrow strings spell them. A narrow path or file name
// inside the tool is UTF-8 on Windows (the file system's wide names converted
// here and nowhere else) and the host's own bytes elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The path that the narrow text names.
std::filesystem::path platform_path(std::string_view text);

// The narrow text of a path (for a file name: what name matching compares).
std::string platform_path_text(const std::filesystem::path& path);
