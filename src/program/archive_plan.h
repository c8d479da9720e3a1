// Archives among the sources being planned: the discs each holds, and the
// sources that name an entry inside one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "disc/containers/archive.h"

// The discs of the archive at path when it holds more than one, each to be
// planned as a source of its own; empty otherwise (no archive, one disc, or
// none: then the source is planned whole, and opening it says what it is).
// Listing reads the archive's headers only (a compressed tar is decoded
// through).
// *listing is set to the archive's listing whenever it holds a disc, for
// opening them without listing it again.
std::vector<archive_disc> discs_to_plan(const std::filesystem::path& path,
                                        std::shared_ptr<const archive_listing>* listing);

// Whether the missing source path names something inside an archive: one of
// the folders it lies in is a regular file that is an archive.
bool names_inside_archive(const std::filesystem::path& path);

// Whether the name ends as a compressed tar's does (".tar.gz", ".tar.xz",
// ".tar.zst", ".tar.bz2"), with a name before.
bool is_compressed_tar(std::string_view name);
