// Which file or folder a path leads to, whatever name reaches it: the device
// and inode on POSIX, the volume serial number and file id on Windows. Two
// paths lead to one file exactly when their identities are equal, on any file
// system, through links and whatever the case of the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

struct file_identity {
  uint64_t volume = 0;
  uint64_t file[2] = {};  // the inode and 0 on POSIX; the 128-bit file id on Windows

  bool operator==(const file_identity&) const = default;
};

struct file_identity_hash {
  size_t operator()(const file_identity& id) const;
};

// What a path leads to; link only where links are not followed.
enum class file_type { none, folder, regular, link, other };

// The type of what path leads to, links followed, and its identity in *id
// unless none (nothing there, or it cannot be asked).
file_type platform_file_identity(const std::filesystem::path& path, file_identity* id);

// The same for the last component of path itself: a link (a symbolic link,
// or a junction on Windows) is not followed but told as link.
file_type platform_entry_identity(const std::filesystem::path& path, file_identity* id);

// Calls visit with the identity of the folder at path and then of each
// folder holding it, nearest first, up to the root of its file system: the
// folders as they lie on the disk, links resolved. Stops when visit returns
// false or a folder cannot be asked. False when path is no folder that can
// be opened (nothing visited).
template <typename Visit>
bool platform_folder_chain(const std::filesystem::path& path, Visit visit);

// Calls visit with the identity of each regular file in the folder at path
// (links followed; others passed over), in no order, until visit returns
// false. On POSIX one read of the folder tells them, with a look at a link
// only. False when path is no folder that can be read.
template <typename Visit>
bool platform_folder_files(const std::filesystem::path& path, Visit visit);

// The type-erased forms the hosts implement.
using identity_visit = bool (*)(const file_identity&, void*);
bool platform_folder_chain_of(const std::filesystem::path& path, identity_visit visit,
                              void* context);
bool platform_folder_files_of(const std::filesystem::path& path, identity_visit visit,
                              void* context);

template <typename Visit>
bool platform_folder_chain(const std::filesystem::path& path, Visit visit) {
  return platform_folder_chain_of(
      path, [](const file_identity& id, void* v) { return (*static_cast<Visit*>(v))(id); }, &visit);
}

template <typename Visit>
bool platform_folder_files(const std::filesystem::path& path, Visit visit) {
  return platform_folder_files_of(
      path, [](const file_identity& id, void* v) { return (*static_cast<Visit*>(v))(id); }, &visit);
}
