#include "platform/file_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder opened only to be looked at and looked through: no read
// permission needed where the host allows that.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

file_identity identity_of(const struct stat& st) {
  file_identity id;
  id.volume = static_cast<uint64_t>(st.st_dev);
  id.file[0] = static_cast<uint64_t>(st.st_ino);
  return id;
}

class descriptor {
public:
  explicit descriptor(int fd) : fd_(fd) {}
  ~descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

private:
  int fd_;
};

file_type type_of(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return file_type::folder;
  if (S_ISREG(st.st_mode)) return file_type::regular;
  return S_ISLNK(st.st_mode) ? file_type::link : file_type::other;
}

}  // namespace

file_type platform_file_identity(const std::filesystem::path& path, file_identity* id) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return file_type::none;
  *id = identity_of(st);
  return type_of(st);
}

file_type platform_entry_identity(const std::filesystem::path& path, file_identity* id) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return file_type::none;
  *id = identity_of(st);
  return type_of(st);
}

bool platform_folder_chain_of(const std::filesystem::path& path, identity_visit visit,
                              void* context) {
  descriptor folder(open(path.c_str(), kFolderFlags));
  struct stat st;
  if (folder.get() < 0 || fstat(folder.get(), &st) != 0) return false;
  // Up through "..", which names the folder that really holds this one: the
  // way getcwd walks, whatever links the path went through.
  for (;;) {
    const file_identity here = identity_of(st);
    if (!visit(here, context)) return true;
    folder.reset(openat(folder.get(), "..", kFolderFlags));
    if (folder.get() < 0 || fstat(folder.get(), &st) != 0) return true;
    if (identity_of(st) == here) return true;  // the root is its own parent
  }
}

bool platform_folder_files_of(const std::filesystem::path& path, identity_visit visit,
                              void* context) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return false;
  struct stat st;
  if (fstat(dirfd(folder), &st) != 0) {
    closedir(folder);
    return false;
  }
  const auto device = static_cast<uint64_t>(st.st_dev);
  while (const dirent* entry = readdir(folder)) {
    file_identity id;
    // A regular file's inode is in the entry (a mount point has no file
    // under it that a rename could replace); a link or an entry of no told
    // type is looked at.
    if (entry->d_type == DT_REG) {
      id.volume = device;
      id.file[0] = static_cast<uint64_t>(entry->d_ino);
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      if (fstatat(dirfd(folder), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      id = identity_of(st);
    } else {
      continue;
    }
    if (!visit(id, context)) break;
  }
  closedir(folder);
  return true;
}
