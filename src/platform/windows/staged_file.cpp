#include "platform/staged_file.h"

#include <windows.h>

#include "platform/path_text.h"

unsigned long staged_file::process_id() {
  return static_cast<unsigned long>(GetCurrentProcessId());
}

bool staged_file::name_taken() {
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

bool staged_file::open_new(const char* name) {
  // The names are UTF-8: the wide form reaches any folder. Deletion is
  // shared, so that an interrupt can remove the file while it is open.
  HANDLE h = CreateFileW(platform_path(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

bool staged_file::write_pieces(const piece* pieces, size_t count) {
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
}

bool staged_file::close_file() {
  const bool closed = CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
  handle_ = -1;
  return closed;
}

bool staged_file::rename_temp(bool replace) {
  return MoveFileExW(platform_path(temp_.get()).c_str(), platform_path(target_).c_str(),
                     replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

// A folder of the name refuses the move as access denied.
bool staged_file::target_taken(bool replace) {
  if (name_taken()) return true;
  return !replace && GetFileAttributesW(platform_path(target_).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void staged_file::remove_temp() { DeleteFileW(platform_path(temp_.get()).c_str()); }
