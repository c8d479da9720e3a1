// A new file written under a temporary name beside its target and moved over
// the target only once it is complete, so that a failed write leaves neither
// a partial file nor a damaged older one, and the target never shows a
// picture half written. An interrupted process removes the temporary file
// too (interrupt_cleanup.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/result_codes.h"

class staged_file {
public:
  staged_file() = default;
  // Closes and removes the temporary file unless commit succeeded.
  ~staged_file();
  staged_file(const staged_file&) = delete;
  staged_file& operator=(const staged_file&) = delete;

  // Creates a new, empty temporary file in target's directory (never through
  // an existing name or link) with the permissions of a newly created file.
  // Returns 0, -503 or -602.
  result_t create(const char* target);

  struct piece {
    const void* data;
    size_t size;
  };
  // Pieces that one call may write (well below the hosts' limit for one
  // gathering write).
  static constexpr size_t kMaxPieces = 256;

  // Writes the count pieces (at most kMaxPieces) one after the other, with as
  // few system calls as the host allows; false when any byte could not be
  // written.
  bool write(const piece* pieces, size_t count);

  enum class committed { yes, name_taken, failed };
  // Closes the temporary file and renames it to the target: over a file of
  // that name when replace is true, otherwise only when the name is free,
  // the name being checked by the rename itself. Anything but yes removes
  // the temporary file; name_taken says that something has the name.
  committed commit(bool replace = true);

  // The system's error number of the last failure (os_error.h), 0 for none.
  int error() const { return error_; }

private:
  void discard();
  bool fail();

  // Per host (posix/, windows/).
  static unsigned long process_id();
  // True when the last exclusive creation or rename failed because the name
  // exists.
  static bool name_taken();
  bool open_new(const char* name);
  bool write_pieces(const piece* pieces, size_t count);
  // Closes the open file; false when the system reports a failure.
  bool close_file();
  // Renames the temporary file to the target, over it only when replace.
  bool rename_temp(bool replace);
  // After a failed commit: true when something has the target's name.
  bool target_taken(bool replace);
  void remove_temp();

  const char* target_ = nullptr;
  std::unique_ptr<char[]> temp_;
  intptr_t handle_ = -1;  // file descriptor, or HANDLE on Windows; -1 when closed
  int error_ = 0;
};
