/*
 * Tells an archive's kind by the signature bytes at its start, taken from memory or read from a
 * file.
 */
#include <cstring>

#include "disc/containers/archive.h"
#include "platform/host_file.h"

namespace {

struct magic {
  size_t at;
  const char* bytes;
  // Stored rather than measured, since the xz signature ends in a zero byte that strlen would
  // drop.
  size_t length;
  const char* kind;
};

// zip (a local entry, or the end record of an empty one), 7z, POSIX tar,
// gzip, bzip2, xz, Zstandard.
constexpr magic kMagics[] = {
    {0, "PK\x03\x04", 4, "zip"},
    {0, "PK\x05\x06", 4, "zip"},
    {0, "7z\xBC\xAF\x27\x1C", 6, "7z"},
    {257, "ustar", 5, "tar"},
    {0, "\x1F\x8B", 2, "gzip"},
    {0, "BZh", 3, "bzip2"},
    {0,
     "\xFD"
     "7zXZ\0",
     6, "xz"},
    {0, "\x28\xB5\x2F\xFD", 4, "zstd"},
};

}  // namespace

const char* archive_head(const uint8_t* head, size_t n) {
  for (const magic& m : kMagics) {
    // The bound is tested first so memcmp stays inside head: tar needs 257 + 5 = 262 bytes, and a
    // shorter head cannot match it.
    if (m.at + m.length <= n && std::memcmp(head + m.at, m.bytes, m.length) == 0) return m.kind;
  }
  return nullptr;
}

const char* archive_file_kind(const std::filesystem::path& path) {
  std::unique_ptr<host_file> file = host_file::open(path);
  if (file == nullptr) return nullptr;
  uint8_t head[kArchiveHead] = {};
  size_t got = 0;
  return file->read_at(0, head, sizeof head, &got) ? archive_head(head, got) : nullptr;
}
