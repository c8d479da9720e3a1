/*
 * Opens a disk file for reading and reads it by explicit offset. The Win32 handle is kept as an
 * integer in handle_, and the destructor closes it.
 */
#include "platform/host_file.h"

#include <windows.h>

#include <new>

std::unique_ptr<host_file> host_file::open(const std::filesystem::path& path) {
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
  // When memory runs out no object exists to own the handle, so it is closed here.
  if (file == nullptr) CloseHandle(h);
  return file;
}

host_file::~host_file() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

bool host_file::read_once(uint64_t offset, char* buffer, size_t length, size_t* done) {
  *done = 0;
  // ReadFile takes a 32-bit count: a longer request is cut to 1 GiB, and *done tells how much
  // came.
  const DWORD chunk = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
  OVERLAPPED where = {};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  // Starting at or past the end is no failure: the result is true with *done still 0.
  if (ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, chunk, &n, &where) == 0)
    return GetLastError() == ERROR_HANDLE_EOF;
  *done = n;
  return true;
}
