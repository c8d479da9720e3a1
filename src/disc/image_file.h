// Game files inside a disc image (ISO 9660, raw sectors, cue sheets).
#pragma once

#include <filesystem>
#include <memory>

#include "disc/game_file.h"

// Opens the file name in the root directory of the disc image at
// image_path; nullptr when the image cannot be read or lacks the file.
std::unique_ptr<game_file> open_image_game_file(const std::filesystem::path& image_path,
                                                const char* name);
