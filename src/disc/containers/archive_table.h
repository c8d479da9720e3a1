// What an archive holds, from one pass over its headers: every entry, and
// the discs among them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "disc/containers/archive.h"
#include "disc/containers/archive_reader.h"
#include "disc/formats/cue.h"

enum class archive_disc_kind { image, cue, folder };

struct archive_table_disc {
  archive_disc disc;
  archive_disc_kind kind = archive_disc_kind::image;
  size_t member = 0;     // the image, or the cue sheet's track file (entry order)
  cue_data_track track;  // a cue sheet's data track
  reason refused;        // a cue sheet whose track cannot be taken: why
};

struct archive_table {
  std::vector<archive_member> members;
  std::vector<archive_table_disc> discs;
};

// What list_archive_discs hands on to open_archive_disc.
struct archive_listing {
  archive_table table;
};

// Reads the archive's headers once, and the text of each cue sheet among
// them; outcomes as list_archive_discs'.
source_outcome read_archive_table(const std::filesystem::path& path, archive_table* table,
                                  reason* why);

// The folder part of an entry's name ("" at the root), and its last part.
std::string entry_folder(const std::string& name);
std::string entry_leaf(const std::string& name);
