// A member of an archive as the bytes of a disc image or a game file: read
// forward from the archive into memory as far as reads reach, never further.
#pragma once

#include <filesystem>
#include <memory>

#include "disc/containers/archive_reader.h"
#include "disc/sectors/image_bytes.h"

// The reader, at the start of member's data, as image bytes that own it;
// nullptr when out of memory.
std::unique_ptr<image_bytes> member_image_bytes(std::unique_ptr<archive_reader> reader,
                                                const archive_member& member);

// The reader of the archive at path at the start of the data of its member
// number index (entry order); nullptr with *why set when it cannot be
// reached (the archive changed since it was listed, or is damaged).
std::unique_ptr<archive_reader> reader_at_member(const std::filesystem::path& path, size_t index,
                                                 archive_member* member, reason* why);
