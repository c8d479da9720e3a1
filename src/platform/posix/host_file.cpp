/*
 * Opens regular files for reading and reads them at absolute offsets with pread, so no read
 * depends on an earlier one. The object owns the descriptor from its construction until its
 * destructor closes it.
 */
#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

std::unique_ptr<host_file> host_file::open(const std::filesystem::path& path) {
  // Non-blocking, so that opening a pipe without a writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<host_file> file(new (std::nothrow)
                                      host_file(fd, static_cast<uint64_t>(st.st_size)));
  // Without an object no destructor will run, so the descriptor is closed here.
  if (file == nullptr) ::close(fd);
  return file;
}

host_file::~host_file() { ::close(static_cast<int>(handle_)); }

bool host_file::read_once(uint64_t offset, char* buffer, size_t length, size_t* done) {
  *done = 0;
  // Offsets beyond what off_t holds are past every file's end.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return true;
  for (;;) {
    const ssize_t n =
        ::pread(static_cast<int>(handle_), buffer, length, static_cast<off_t>(offset));
    // A signal came before any byte was read: the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    *done = static_cast<size_t>(n);
    // May be fewer bytes than length, and 0 at the end of the file.
    return true;
  }
}
