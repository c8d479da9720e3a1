#include "platform/staged_file.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/interrupt_cleanup.h"
#include "platform/os_error.h"
#include "platform/path_text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif
#if defined(__APPLE__)
#include <stdio.h>
#endif

namespace {

constexpr int kAttempts = 100;     // names tried before giving up on a crowded directory
constexpr size_t kSuffixMax = 48;  // ".tesk-<pid>-<n>.tmp" and its terminator

unsigned long process_id() {
#if defined(_WIN32)
  return static_cast<unsigned long>(GetCurrentProcessId());
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// True when the last exclusive creation failed because the name exists.
bool name_taken() {
#if defined(_WIN32)
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
#else
  return errno == EEXIST;
#endif
}

#if !defined(_WIN32)
// Renames from to to unless to exists (a file, a folder or a link, dangling
// or not); errno EEXIST then.
bool rename_no_replace(const char* from, const char* to) {
#if defined(__APPLE__)
  return renamex_np(from, to, RENAME_EXCL) == 0;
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
#endif

}  // namespace

staged_file::~staged_file() { discard(); }

// Keeps the system's error number and lets go of the temporary file.
bool staged_file::fail() {
  error_ = os_last_error();
  discard();
  return false;
}

// Creates name exclusively (never through an existing name or link), mode
// 0666 less the umask; false when it exists or cannot be created.
bool staged_file::open_new(const char* name) {
#if defined(_WIN32)
  // The names are UTF-8: the wide form reaches any folder. Deletion is
  // shared, so that an interrupt can remove the file while it is open.
  HANDLE h = CreateFileW(platform_path(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
#else
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  handle_ = fd;
#endif
  return true;
}

result_t staged_file::create(const char* target) {
  static unsigned long counter = 0;
  target_ = target;
  const size_t directory = path_name_start(target);
  const size_t capacity = directory + kSuffixMax;
  temp_.reset(new (std::nothrow) char[capacity]);
  if (temp_ == nullptr) return RES_NO_MEMORY;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::memcpy(temp_.get(), target, directory);
    std::snprintf(temp_.get() + directory, kSuffixMax, ".tesk-%lu-%lu.tmp", process_id(),
                  counter++);
    // Held before the file exists, so that no moment is left in which an
    // interrupt would leave it behind.
    interrupt_cleanup_hold(temp_.get());
    if (open_new(temp_.get())) return RES_OK;
    if (!name_taken()) break;
  }
  error_ = os_last_error();
  interrupt_cleanup_release();
  temp_.reset();
  return RES_WRITE_FAILED;
}

bool staged_file::write(const piece* pieces, size_t count) {
  if (count > kMaxPieces) return false;
  if (handle_ == -1) return false;
#if defined(_WIN32)
  for (size_t i = 0; i < count; ++i) {
    const char* next = static_cast<const char*>(pieces[i].data);
    size_t size = pieces[i].size;
    while (size > 0) {
      DWORD done = 0;
      const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      if (!WriteFile(reinterpret_cast<HANDLE>(handle_), next, chunk, &done, nullptr) || done == 0)
        return fail();
      next += done;
      size -= done;
    }
  }
  return true;
#else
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
#endif
}

staged_file::committed staged_file::commit(bool replace) {
  if (handle_ == -1) return committed::failed;
#if defined(_WIN32)
  bool done = CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
  handle_ = -1;
  const std::filesystem::path target = platform_path(target_);
  done = done && MoveFileExW(platform_path(temp_.get()).c_str(), target.c_str(),
                             replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
  const int error = os_last_error();
  // A folder of the name refuses the move as access denied.
  const bool taken =
      !done &&
      (name_taken() || (!replace && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES));
#else
  bool done = ::close(static_cast<int>(handle_)) == 0;
  handle_ = -1;
  done = done && (replace ? std::rename(temp_.get(), target_) == 0
                          : rename_no_replace(temp_.get(), target_));
  const int error = os_last_error();
  const bool taken = !done && name_taken();
#endif
  if (done) {
    interrupt_cleanup_release();
    temp_.reset();
    error_ = 0;
    return committed::yes;
  }
  discard();
  error_ = error;
  return taken ? committed::name_taken : committed::failed;
}

void staged_file::discard() {
  if (handle_ != -1) {
#if defined(_WIN32)
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
    ::close(static_cast<int>(handle_));
#endif
    handle_ = -1;
  }
  if (temp_ != nullptr) {
#if defined(_WIN32)
    DeleteFileW(platform_path(temp_.get()).c_str());
#else
    std::remove(temp_.get());
#endif
    interrupt_cleanup_release();
    temp_.reset();
  }
}
