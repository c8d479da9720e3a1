// The drive letter typed in the dialogue and the source it leads to.
#pragma once

#include <filesystem>
#include <memory>

#include "disc/source/disc_source.h"

// Where drive letter L (either case) leads: the folder or disc image that
// TESK_DRIVE_<L> names when that is set (on Windows too, ahead of the drive
// itself, so that raw images and cue sheets work there as well); otherwise
// the drive's root on Windows and /mnt/<l> elsewhere.
std::filesystem::path mapped_drive(char letter);

// The source where the letter leads, opened once for the files read one by
// one: a drive of the host's own is read file by file as its file system
// finds them; a source too damaged to be read gives one whose every file is
// unreadable with that damage; no disc folder or image gives nullptr, where
// every file is absent.
std::unique_ptr<disc_source> open_drive(char letter);
