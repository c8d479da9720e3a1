/*
 * Feeds a host file to libarchive through three callbacks and gives out its entries one after the
 * other. The reader hands itself to libarchive as callback data, and every block read, skip and
 * seek moves the one file position it keeps. Reaching an entry stores its name and encryption
 * flag, which later reads use to refuse encrypted data or to name a damaged member, so a read
 * belongs to the entry last reached.
 */
#include "disc/containers/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <new>

#include "platform/host_file.h"
#include "platform/name_locale.h"

namespace {

constexpr size_t kBlock = 256 * 1024;

// A name inside the archive with '/' between folders and nothing before the
// first: zip files made on Windows may use '\', tar files start with "./".
std::string plain_name(const char* name) {
  std::string s = name != nullptr ? name : "";
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  // Leading "/" and "./" are dropped in any mix: ".//./a/b/" loses five characters here and its
  // last '/' below, leaving "a/b". A leading "../" stays.
  size_t start = 0;
  while (start < s.size()) {
    if (s[start] == '/') {
      ++start;
    } else if (s.compare(start, 2, "./") == 0) {
      start += 2;
    } else {
      break;
    }
  }
  s.erase(0, start);
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

struct archive_callbacks {
  static la_ssize_t read_block(struct archive*, void* self, const void** block);
  static la_int64_t skip(struct archive*, void* self, la_int64_t request);
  static la_int64_t seek(struct archive*, void* self, la_int64_t offset, int whence);
};

la_ssize_t archive_callbacks::read_block(struct archive*, void* self, const void** block) {
  auto* r = static_cast<archive_reader*>(self);
  size_t got = 0;
  // A count of 0 tells libarchive that the file has ended, -1 that reading failed. The one block
  // is overwritten by the next call.
  if (!r->file_->read_at(r->position_, r->block_.get(), kBlock, &got)) return -1;
  r->position_ += got;
  *block = r->block_.get();
  return static_cast<la_ssize_t>(got);
}

la_int64_t archive_callbacks::skip(struct archive*, void* self, la_int64_t request) {
  auto* r = static_cast<archive_reader*>(self);
  const uint64_t size = r->file_->size();
  const uint64_t room = size > r->position_ ? size - r->position_ : 0;
  const uint64_t step = request > 0 ? static_cast<uint64_t>(request) : 0;
  // Held to what is left of the file: at 100 of 150 bytes, a request for 80 moves 50 and reports
  // 50.
  const uint64_t done = step < room ? step : room;
  r->position_ += done;
  return static_cast<la_int64_t>(done);
}

la_int64_t archive_callbacks::seek(struct archive*, void* self, la_int64_t offset, int whence) {
  auto* r = static_cast<archive_reader*>(self);
  // Stays 0 for SEEK_SET. With SEEK_END in a file of 1000 bytes, an offset of -22 leads to 978.
  la_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<la_int64_t>(r->position_);
  if (whence == SEEK_END) base = static_cast<la_int64_t>(r->file_->size());
  const la_int64_t to = base + offset;
  if (to < 0) return ARCHIVE_FATAL;
  r->position_ = static_cast<uint64_t>(to);
  return to;
}

std::unique_ptr<archive_reader> archive_reader::open(const std::filesystem::path& path,
                                                     reason* why) {
  std::unique_ptr<archive_reader> r(new (std::nothrow) archive_reader());
  if (r != nullptr) r->block_.reset(new (std::nothrow) uint8_t[kBlock]);
  if (r == nullptr || r->block_ == nullptr) {
    *why = reason_id::out_of_memory;
    return nullptr;
  }
  r->file_ = host_file::open(path);
  if (r->file_ == nullptr) {
    *why = reason_id::file_unopenable;
    return nullptr;
  }
  r->archive_ = archive_read_new();
  if (r->archive_ == nullptr) {
    *why = reason_id::out_of_memory;
    return nullptr;
  }
  struct archive* a = r->archive_;
  archive_read_support_format_zip(a);
  archive_read_support_format_7zip(a);
  archive_read_support_format_tar(a);
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a);
  archive_read_support_filter_zstd(a);
  // The pointer stays good after the return, since moving the unique_ptr does not move the reader.
  archive_read_set_callback_data(a, r.get());
  archive_read_set_read_callback(a, &archive_callbacks::read_block);
  archive_read_set_skip_callback(a, &archive_callbacks::skip);
  archive_read_set_seek_callback(a, &archive_callbacks::seek);
  if (archive_read_open1(a) != ARCHIVE_OK) {
    *why = reason_id::archive_unreadable;
    return nullptr;
  }
  return r;
}

archive_reader::~archive_reader() {
  // Runs before the members are destroyed, so the file and block still exist while libarchive
  // closes. The handle is null when open gave up early.
  if (archive_ != nullptr) archive_read_free(archive_);
}

bool archive_reader::next(archive_member* member) {
  // The header's name is converted as it is read: to UTF-8, not the locale's form.
  const name_locale_scope utf8_names;
  struct archive_entry* entry = nullptr;
  const int status = archive_read_next_header(archive_, &entry);
  if (status == ARCHIVE_EOF) return false;
  // A warning still leaves a usable header. The plain end above does not touch why_, which is how
  // a caller tells it from damage.
  if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
    why_ = archive_read_has_encrypted_entries(archive_) > 0 ? reason_id::archive_encrypted
                                                            : reason_id::archive_unreadable;
    return false;
  }
  // A zip's or 7z's name is UTF-8 or UTF-16 inside; a tar's raw bytes, which
  // may not convert, stand as they are.
  const char* name = archive_entry_pathname_utf8(entry);
  member->name = plain_name(name != nullptr ? name : archive_entry_pathname(entry));
  // A size of 0 can also mean that the header declares none.
  member->size =
      archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
  member->file = archive_entry_filetype(entry) == AE_IFREG;
  member->folder = archive_entry_filetype(entry) == AE_IFDIR;
  member->encrypted = archive_entry_is_encrypted(entry) != 0;
  entry_ = member->name;
  entry_encrypted_ = member->encrypted;
  return true;
}

bool archive_reader::read(void* out, size_t length, size_t* got) {
  *got = 0;
  if (entry_encrypted_) {
    why_ = reason_id::archive_encrypted;
    return false;
  }
  // libarchive may give less than asked for, so the loop goes on until the buffer is full or a 0
  // marks the entry's end. On failure, *got still counts the bytes already copied.
  while (*got < length) {
    const la_ssize_t n = archive_read_data(archive_, static_cast<char*>(out) + *got, length - *got);
    if (n < 0) {
      why_ = archive_read_has_encrypted_entries(archive_) > 0
                 ? reason(reason_id::archive_encrypted)
                 : reason(reason_id::archive_member_damaged, entry_);
      return false;
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return true;
}

// The format is known only once a header has been read, so ask after next().
bool archive_reader::decodes_to_skip() const {
  return archive_format(archive_) == ARCHIVE_FORMAT_7ZIP;
}
