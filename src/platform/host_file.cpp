/*
 * Reads a regular file at explicit positions through the native handle. open checks the type and
 * size on the handle it has just opened, then gives the handle to the object, whose destructor
 * closes it. read_at passes its own offset with each request, so reads do not depend on a current
 * file position.
 */
#include "platform/host_file.h"

#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

std::unique_ptr<host_file> host_file::open(const std::filesystem::path& path) {
#if defined(_WIN32)
  // The wide path as it stands: any characters the file system allows.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  if (GetFileType(h) != FILE_TYPE_DISK || GetFileSizeEx(h, &size) == 0 || size.QuadPart < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::unique_ptr<host_file> file(new (std::nothrow) host_file(
      reinterpret_cast<intptr_t>(h), static_cast<uint64_t>(size.QuadPart)));
  // Without an object no destructor will run, so the handle is closed here.
  if (file == nullptr) CloseHandle(h);
  return file;
#else
  // Non-blocking, so that opening a pipe without a writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const int flags = ::fcntl(fd, F_GETFL);
  // The order matters: flags is known to be valid before F_SETFL uses it. O_NONBLOCK served only
  // the opening and is cleared again for the reads.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<host_file> file(new (std::nothrow)
                                      host_file(fd, static_cast<uint64_t>(st.st_size)));
  if (file == nullptr) ::close(fd);
  return file;
#endif
}

host_file::~host_file() {
#if defined(_WIN32)
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
  ::close(static_cast<int>(handle_));
#endif
}

bool host_file::read_at(uint64_t offset, void* buffer, size_t length, size_t* got) {
  *got = 0;
  auto* out = static_cast<char*>(buffer);
  // One system read may deliver less than asked, so the loop continues from *got until the buffer
  // is full or the file ends.
  while (*got < length) {
    const uint64_t at = offset + *got;
#if defined(_WIN32)
    const size_t left = length - *got;
    // ReadFile takes a 32-bit count, so requests are capped at 1 GiB; a 3 GiB read needs at least
    // three passes.
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    // The 64-bit position is split in two: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD done = 0;
    // Reading from the end onwards can fail with ERROR_HANDLE_EOF, which counts as a short read,
    // not an error.
    if (ReadFile(reinterpret_cast<HANDLE>(handle_), out + *got, chunk, &done, &where) == 0)
      return GetLastError() == ERROR_HANDLE_EOF;
    if (done == 0) return true;
#else
    // Offsets beyond what off_t holds are past every file's end.
    if (at > static_cast<uint64_t>(INT64_MAX)) return true;
    const ssize_t done =
        ::pread(static_cast<int>(handle_), out + *got, length - *got, static_cast<off_t>(at));
    // A signal arrived before any byte was read; *got is unchanged, so the same position is asked
    // for again.
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return false;
    if (done == 0) return true;
#endif
    *got += static_cast<size_t>(done);
  }
  return true;
}
