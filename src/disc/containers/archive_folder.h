// A folder of game files inside an archive.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "disc/containers/archive.h"
#include "disc/containers/archive_reader.h"

// The folder (with '/' between its parts, "" for the root) of the archive
// at path whose entries are members; nullptr when out of memory.
std::unique_ptr<archive_folder> open_archive_folder(const std::filesystem::path& path,
                                                    std::vector<archive_member> members,
                                                    std::string folder);
