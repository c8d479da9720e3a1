// An archive on the host read forward through libarchive, one entry after
// the other: the headers, and each entry's data from its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/reason.h"

struct archive;
class host_file;

// An entry as its header gives it. Its size is what the header declares,
// never trusted: a read finds where the data really ends.
struct archive_member {
  std::string name;  // with '/' between folders, no leading "./" or '/'
  uint64_t size = 0;
  bool file = false;    // a regular file
  bool folder = false;  // a directory entry
  bool encrypted = false;
};

class archive_reader {
public:
  // The archive at path, before its first entry; nullptr with *why set when
  // it cannot be opened, is no archive read here, or memory runs out.
  static std::unique_ptr<archive_reader> open(const std::filesystem::path& path, reason* why);

  ~archive_reader();
  archive_reader(const archive_reader&) = delete;
  archive_reader& operator=(const archive_reader&) = delete;

  // Moves to the next entry; false at the end, or on damage (then why() is
  // set).
  bool next(archive_member* member);
  // Reads up to length bytes of the entry's data from where the last read
  // ended: the count in *got, 0 at its end. False when the data does not
  // decode or fails its check (why() says which), or is encrypted.
  bool read(void* out, size_t length, size_t* got);
  // Whether moving to the next entry decodes the rest of one read into (a
  // solid 7z), where skipping one not read into costs nothing.
  bool decodes_to_skip() const;
  // What the last failure was; none when nothing failed.
  const reason& why() const { return why_; }

private:
  archive_reader() = default;
  friend struct archive_callbacks;  // libarchive's reads, skips and seeks of the host file

  struct archive* archive_ = nullptr;
  std::unique_ptr<host_file> file_;
  uint64_t position_ = 0;
  std::unique_ptr<uint8_t[]> block_;
  std::string entry_;  // the current entry's name, for the reasons
  bool entry_encrypted_ = false;
  reason why_;
};
