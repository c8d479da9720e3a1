// A member's data as the bytes of a disc image or a game file: read forward
// from the archive, holding only what reads ask for and what they are told
// ahead they will ask for, never the whole member unless it is small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "disc/containers/archive_reader.h"
#include "disc/sectors/image_bytes.h"

// A member no larger than this is read whole at its first use, so that its
// check (a zip member's CRC, known only at its end) has passed before any of
// it is used.
inline constexpr uint64_t kReadMemberWhole = 16 * 1024 * 1024;

// The reader, at the start of the data of member number index (entry order)
// of the archive at path, as image bytes that own it; nullptr when out of
// memory. A read behind what is held decodes the member again from its
// start. Runs told ahead (gather) are read in one forward pass on to the
// member's end, so its check has passed before they are used; a member of
// read_whole bytes or fewer is read whole at its first use.
std::unique_ptr<image_bytes> member_image_bytes(const std::filesystem::path& path, size_t index,
                                                std::unique_ptr<archive_reader> reader,
                                                const archive_member& member,
                                                uint64_t read_whole = kReadMemberWhole);

// The reader of the archive at path at the start of the data of its member
// number index (entry order); nullptr with *why set when it cannot be
// reached (the archive changed since it was listed, or is damaged).
std::unique_ptr<archive_reader> reader_at_member(const std::filesystem::path& path, size_t index,
                                                 archive_member* member, reason* why);
