// The seam between the file reader and the disc: opens a game file by its
// name in the run's source and reads blocks of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/outcome.h"
#include "common/reason.h"

class game_file {
public:
  virtual ~game_file() = default;
  // Reads up to length bytes from offset into buffer and stores the count in
  // *got. Returns false on a read or positioning error; a short count at the
  // end of the file is no error.
  virtual bool read_at(uint64_t offset, void* buffer, size_t length, size_t* got) = 0;
  // Why the last failed read failed.
  virtual const reason& why() const = 0;
};

class disc_source;

struct game_file_lookup {
  lookup_outcome outcome = lookup_outcome::absent;
  std::unique_ptr<game_file> file;  // set when found
  reason why;                       // when unreadable: what is damaged
};

// Looks the file name up in source; without a source or a name, the file
// is absent.
game_file_lookup find_game_file(disc_source* source, const char* name);

// The file found; unreadable (out of memory) when there is none, as when
// making it failed.
game_file_lookup found_game_file(std::unique_ptr<game_file> file);
