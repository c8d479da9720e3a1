// Discs inside archives (zip, 7z, tar and compressed tar), read in place:
// each member is read forward from the archive, never unpacked to the host,
// and no name inside an archive is ever used as a host path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "common/reason.h"
#include "disc/formats/image_open.h"

// Bytes of a file's start that archive_head looks at.
inline constexpr size_t kArchiveHead = 264;

// The kind of archive a file's first n bytes (zero past its end) are those
// of, among those read here: "zip", "7z", POSIX "tar", or a "gzip", "bzip2",
// "xz" or "zstd" stream (which holds a tar when it is one); nullptr for none.
// Told by content, never by name.
const char* archive_head(const uint8_t* head, size_t n);

// Whether this build reads archives at all.
bool archives_supported();

// One disc inside an archive.
struct archive_disc {
  // The entry the disc is known by: an image's or cue sheet's name, or the
  // folder of game files ("" for the archive's root), with '/' between
  // folders.
  std::string entry;
  // Its own name for a subfolder: the entry without its folders and
  // extension (a folder's last name); empty for the archive's root.
  std::string name;
};

// The discs the archive at path holds, in the order of its entries: cue
// sheets (their tracks are no discs of their own), images of the kinds that
// are one file, else the folder of game files nearest the root. Opened when
// there is at least one; not a disc when there is none (an archive inside,
// encrypted, or this build reads no archives), unreadable when the archive
// is damaged. Then *why says why.
// *listing, when given, is set to what the listing found (when it found
// discs), for open_archive_disc, so that the archive is listed once.
struct archive_listing;
source_outcome list_archive_discs(const std::filesystem::path& path,
                                  std::vector<archive_disc>* discs, reason* why,
                                  std::shared_ptr<const archive_listing>* listing = nullptr);

// A folder of game files inside an archive.
class archive_folder {
public:
  virtual ~archive_folder() = default;
  // Looks the name up among the files directly in the folder, as
  // name_choice matches names (disc/fs/names.h), and reads the one found
  // whole from the archive into *data; unreadable with *why set when that
  // fails (then no byte of it is given).
  virtual lookup_outcome find(const char* name, std::vector<uint8_t>* data, reason* why) = 0;
  // Reads the files of those names found in the folder, in one pass over
  // the archive, and holds them for the finds to come.
  virtual void gather(std::span<const char* const> names) = 0;
};

// A disc opened inside an archive: an image or a cue sheet's track, read
// forward into memory as far as reads reach, or a folder of game files.
struct archive_opened {
  disc_image disc;
  std::unique_ptr<archive_folder> folder;  // set for a folder, else disc is
  std::string entry;                       // the disc's entry (as archive_disc's)
};

// Opens the disc of the archive at path that entry names (as
// list_archive_discs gave it), or with entry null the archive's one disc
// (several are not a disc). Outcomes as open_source's. With a listing of
// the archive (list_archive_discs'), the archive is not listed again.
source_outcome open_archive_disc(const std::filesystem::path& path, const std::string* entry,
                                 archive_opened* opened, reason* why,
                                 const archive_listing* listing = nullptr);

// The kind of archive (as archive_head tells it) path is a regular file of;
// nullptr for none. One short read.
const char* archive_file_kind(const std::filesystem::path& path);
inline bool is_archive_file(const std::filesystem::path& path) {
  return archive_file_kind(path) != nullptr;
}
