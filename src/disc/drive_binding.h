// Drive letters bound to sources (a disc folder or image) for the run: a
// bound letter leads to its source ahead of TESK_DRIVE_<L> and the host's
// own drives, so that the jobs keep naming their files by drive root.
#pragma once

#include <filesystem>

// Binds the letter (either case) to source, replacing an earlier binding.
// False when the letter is no ASCII letter.
bool bind_drive(char letter, const std::filesystem::path& source);

// Removes the letter's binding.
void unbind_drive(char letter);

// The source bound to the letter, or nullptr.
const std::filesystem::path* bound_drive(char letter);
