// A host file opened for reading, only when it is a regular file.
//
// The file is opened first and its type decided on what was opened, so a
// named pipe or device put at the path in between can never block the tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

class host_file {
public:
  // Opens path for reading; nullptr when it cannot be opened or is no
  // regular file (a directory, a pipe, a device).
  static std::unique_ptr<host_file> open(const std::filesystem::path& path);

  ~host_file();
  host_file(const host_file&) = delete;
  host_file& operator=(const host_file&) = delete;

  // The file's size when it was opened.
  uint64_t size() const { return size_; }

  // Reads up to length bytes from offset into buffer and stores the count in
  // *got. False on a read error; a short count at the end is no error.
  bool read_at(uint64_t offset, void* buffer, size_t length, size_t* got);

private:
  host_file(intptr_t handle, uint64_t size) : handle_(handle), size_(size) {}

  // One read of up to length bytes at offset (per host): the count in *done,
  // 0 at the end of the file. False on a read error.
  bool read_once(uint64_t offset, char* buffer, size_t length, size_t* done);

  intptr_t handle_;  // file descriptor, or HANDLE on Windows
  uint64_t size_;
};
