#include "platform/file_identity.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

class handle {
public:
  explicit handle(HANDLE h) : h_(h) {}
  ~handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  HANDLE get() const { return h_; }

private:
  HANDLE h_;
};

// Opens a file or folder only to ask about it, links followed unless flags
// say FILE_FLAG_OPEN_REPARSE_POINT.
HANDLE open_to_ask(const wchar_t* path, DWORD flags = 0) {
  return CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

bool identity_of(HANDLE h, file_identity* id) {
  // The 128-bit id where the file system has one (ReFS needs it), else the
  // 64-bit index; one volume always answers the same way.
  FILE_ID_INFO info;
  if (GetFileInformationByHandleEx(h, FileIdInfo, &info, sizeof info) != 0) {
    id->volume = info.VolumeSerialNumber;
    std::memcpy(id->file, info.FileId.Identifier, sizeof id->file);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION old;
  if (GetFileInformationByHandle(h, &old) == 0) return false;
  id->volume = old.dwVolumeSerialNumber;
  id->file[0] = (static_cast<uint64_t>(old.nFileIndexHigh) << 32) | old.nFileIndexLow;
  id->file[1] = 0;
  return true;
}

file_type identity_at(const wchar_t* path, file_identity* id, DWORD flags = 0) {
  const handle h(open_to_ask(path, flags));
  BY_HANDLE_FILE_INFORMATION info;
  if (h.get() == INVALID_HANDLE_VALUE || GetFileInformationByHandle(h.get(), &info) == 0 ||
      !identity_of(h.get(), id))
    return file_type::none;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0)
    return file_type::link;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return file_type::folder;
  return GetFileType(h.get()) == FILE_TYPE_DISK ? file_type::regular : file_type::other;
}

}  // namespace

file_type platform_file_identity(const std::filesystem::path& path, file_identity* id) {
  return identity_at(path.c_str(), id);
}

file_type platform_entry_identity(const std::filesystem::path& path, file_identity* id) {
  return identity_at(path.c_str(), id, FILE_FLAG_OPEN_REPARSE_POINT);
}

bool platform_folder_chain_of(const std::filesystem::path& path, identity_visit visit,
                              void* context) {
  std::wstring at;
  file_identity id;
  {
    const handle h(open_to_ask(path.c_str()));
    BY_HANDLE_FILE_INFORMATION info;
    if (h.get() == INVALID_HANDLE_VALUE || GetFileInformationByHandle(h.get(), &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || !identity_of(h.get(), &id))
      return false;
    // Where the folder really lies ("\\?\C:\a\b"), every link and junction
    // resolved; without it only the folder itself is known.
    const DWORD n = GetFinalPathNameByHandleW(h.get(), nullptr, 0, FILE_NAME_NORMALIZED);
    if (n > 0) {
      at.resize(n);
      const DWORD got = GetFinalPathNameByHandleW(h.get(), at.data(), n, FILE_NAME_NORMALIZED);
      at.resize(got < n ? got : 0);
    }
  }
  // Then each folder holding it, by the final path's parents, none of them a
  // link any more, up to the volume's root ("\\?\C:\").
  for (;;) {
    if (!visit(id, context) || at.empty() || at.ends_with(L":\\")) return true;
    while (!at.empty() && at.back() == L'\\') at.pop_back();
    while (!at.empty() && at.back() != L'\\') at.pop_back();
    if (at.empty()) return true;
    if (!at.ends_with(L":\\")) at.pop_back();
    if (identity_at(at.c_str(), &id) != file_type::folder) return true;
  }
}

bool platform_folder_files_of(const std::filesystem::path& path, identity_visit visit,
                              void* context) {
  // The names from the listing, each file's identity from the file itself:
  // the listing's ids are not those of every file system's files.
  const std::wstring folder = path.native();
  WIN32_FIND_DATAW found;
  HANDLE list = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (list == INVALID_HANDLE_VALUE) return false;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    file_identity id;
    const std::wstring file = folder + L"\\" + found.cFileName;
    if (identity_at(file.c_str(), &id) == file_type::regular && !visit(id, context)) break;
  } while (FindNextFileW(list, &found) != 0);
  FindClose(list);
  return true;
}
