// Drive letters bound to sources (a disc folder or image) for the run: a
// bound letter leads to its source ahead of TESK_DRIVE_<L> and the host's
// own drives, so that the jobs keep naming their files by drive root.
#pragma once

#include <filesystem>

// A bound source and its kind, decided once when it is bound, so that the
// opening of each game file needs no look at the source itself.
struct bound_source {
  enum kind_t { missing, folder, image };  // image: any regular file
  std::filesystem::path path;
  kind_t kind = missing;
};

// What path is now: a folder, a regular file (taken for a disc image) or
// neither; one look at the file system.
bound_source::kind_t source_kind(const std::filesystem::path& path);

// Binds the letter (either case) to source, replacing an earlier binding.
// False when the letter is no ASCII letter.
bool bind_drive(char letter, const std::filesystem::path& source);

// Removes the letter's binding.
void unbind_drive(char letter);

// The source bound to the letter, or nullptr.
const bound_source* bound_drive(char letter);
