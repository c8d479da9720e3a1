// Drive letters bound to sources (a disc folder or image) opened for the
// run: a bound letter leads to its source ahead of TESK_DRIVE_<L> and the
// host's own drives, so that the jobs keep naming their files by drive root
// while the source is opened, and an image parsed, once.
#pragma once

#include <filesystem>
#include <string>

#include "disc/source/disc_source.h"

// Opens source and binds the letter (either case) to it, replacing an
// earlier binding. When it is no disc folder or image, or too damaged to be
// read, the letter is left unbound and *why, when given, says why. A letter
// that is no ASCII letter is not bound (not_disc, no reason).
source_outcome bind_drive(char letter, const std::filesystem::path& source, reason* why = nullptr);

// Where the letter leads when nothing is bound to it: the folder or image
// that TESK_DRIVE_<L> names; otherwise an empty path on hosts whose drive
// letters are their own (Windows) and /mnt/<l> elsewhere.
std::filesystem::path mapped_drive(char letter);

// Binds the letter to where mapped_drive leads, when that is a folder or
// image that opens. False when it stays unbound.
bool bind_mapped_drive(char letter);

// Removes the letter's binding.
void unbind_drive(char letter);

// The source bound to the letter, or nullptr.
disc_source* bound_drive(char letter);
