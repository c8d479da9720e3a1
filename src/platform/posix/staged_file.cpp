#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#if defined(__APPLE__)
#include <stdio.h>
#endif

namespace {

// Renames from to to unless to exists (a file, a folder or a link, dangling
// or not); errno EEXIST then.
bool rename_no_replace(const char* from, const char* to) {
#if defined(__APPLE__)
  return renamex_np(from, to, RENAME_EXCL) == 0;
#elif defined(__EMSCRIPTEN__)
  // The web's file systems have no hard links, and its program (a page's
  // worker, or under node) is the one writer of its folders: the name is
  // looked at first.
  struct stat taken;
  if (::lstat(to, &taken) == 0) return errno = EEXIST, false;
  return std::rename(from, to) == 0;
#else
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  // Kernels and file systems without the flag say so; the others have decided.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A hard link is made only under a free name.
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
#endif
}

}  // namespace

unsigned long staged_file::process_id() { return static_cast<unsigned long>(::getpid()); }

bool staged_file::name_taken() { return errno == EEXIST; }

// Creates name exclusively (never through an existing name or link), mode
// 0666 less the umask; false when it exists or cannot be created.
bool staged_file::open_new(const char* name) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

bool staged_file::write_pieces(const piece* pieces, size_t count) {
  iovec batch[kMaxPieces];
  for (size_t i = 0; i < count; ++i) {
    batch[i].iov_base = const_cast<void*>(pieces[i].data);
    batch[i].iov_len = pieces[i].size;
  }
  // A short write goes on where it stopped.
  iovec* left = batch;
  size_t n = count;
  while (n > 0) {
    const ssize_t done = ::writev(static_cast<int>(handle_), left, static_cast<int>(n));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return fail();
    size_t written = static_cast<size_t>(done);
    while (n > 0 && written >= left->iov_len) {
      written -= left->iov_len;
      ++left;
      --n;
    }
    if (n > 0) {
      if (done == 0) return fail();
      left->iov_base = static_cast<char*>(left->iov_base) + written;
      left->iov_len -= written;
    }
  }
  return true;
}

bool staged_file::close_file() {
  const bool closed = ::close(static_cast<int>(handle_)) == 0;
  handle_ = -1;
  return closed;
}

bool staged_file::rename_temp(bool replace) {
  return replace ? std::rename(temp_.get(), target_) == 0 : rename_no_replace(temp_.get(), target_);
}

bool staged_file::target_taken(bool) { return name_taken(); }

void staged_file::remove_temp() { std::remove(temp_.get()); }
