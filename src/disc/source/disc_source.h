// A source of game files opened for reading: a disc folder, or a disc image
// whose sectors and root directory were read once.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "common/outcome.h"
#include "disc/source/game_file.h"

class disc_source {
public:
  virtual ~disc_source() = default;
  // Looks the file name up in the source's root, as name_choice matches
  // names (disc/names.h). The file is opened for this lookup alone.
  virtual game_file_lookup find(const char* name) = 0;
  // Told the game files the run will look up, a source read forward only (a
  // disc inside an archive) reads them now, in one pass, and holds them;
  // others do nothing. What fails is told by the lookups after.
  virtual void gather(std::span<const char* const> names) { (void)names; }
  // The next sector mended by its own parity since the last call (a
  // sector_repaired reason); false when none is left to tell.
  virtual bool take_repair(reason* note) {
    (void)note;
    return false;
  }
};

// What path is now: a folder, a regular file (taken for a disc image) or
// neither; one look at the file system.
enum class source_kind { missing, folder, image };
source_kind kind_of_source(const std::filesystem::path& path);

// What opening a source found it to be, for a report.
struct source_facts {
  const char* kind = nullptr;  // "folder", or the image's kind ("iso", "chd"); nullptr: unknown
  // The data track of an image opened: its mode (1 or 2; 0 when its sectors
  // carry no header, 2048 bytes of user data alone) and the bytes stored per
  // sector; 0 for a folder.
  uint32_t mode = 0;
  uint32_t sector_size = 0;
  bool has_volume = false;  // the primary volume descriptor was read
  std::string volume;       // its volume identifier, the spaces after it cut
  // For a disc inside an archive: the archive's kind ("zip", "7z", "tar", or
  // the stream a tar is compressed in: "gzip", "bzip2", "xz", "zstd"), its
  // path as shown (filled by the caller) and the disc's entry in it;
  // container nullptr otherwise.
  const char* container = nullptr;
  std::string container_path;
  std::string container_entry;
};

// Opens path as a disc folder or, for a regular file, as a disc image or an
// archive holding one disc (told by its contents). Otherwise *why, when given, says why (none when
// path is neither a folder nor a regular file). *facts, when given, says what was found, as far as
// it was.
source_outcome open_source(const std::filesystem::path& path, std::unique_ptr<disc_source>* source,
                           reason* why = nullptr, source_facts* facts = nullptr);

// Opens the disc of the archive at path that entry names (as
// list_archive_discs in disc/containers/archive.h gives it), or with entry
// null the archive's one disc; outcomes as open_source's. With the
// archive's listing (list_archive_discs'), it is not listed again.
struct archive_listing;
source_outcome open_archive_source(const std::filesystem::path& path, const std::string* entry,
                                   std::unique_ptr<disc_source>* source, reason* why = nullptr,
                                   source_facts* facts = nullptr,
                                   const archive_listing* listing = nullptr);

// The host's own drive at root (Q:\), read file by file as the file system
// finds each name; nullptr when out of memory.
std::unique_ptr<disc_source> host_drive_source(const std::filesystem::path& root);

// A source that stands for one too damaged to be read (damage, as open_source
// told it): every file looked up there is unreadable with that damage.
// nullptr when out of memory.
std::unique_ptr<disc_source> damaged_source(reason damage);
