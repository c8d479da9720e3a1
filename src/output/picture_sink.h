// Where a picture writer puts its bytes: a file, staged and committed under
// its name, or memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/result_codes.h"
#include "platform/staged_file.h"

using sink_piece = staged_file::piece;
// Pieces that one write may take.
inline constexpr size_t kMaxSinkPieces = staged_file::kMaxPieces;

class picture_sink {
public:
  // Makes ready for a picture's bytes. Returns 0, -503 or -602.
  virtual result_t open() = 0;
  // Takes the count pieces (at most kMaxSinkPieces) after those before;
  // false when any byte could not be taken.
  virtual bool write(const sink_piece* pieces, size_t count) = 0;
  // The writer's last step after open. With so_far 0 it keeps the bytes;
  // otherwise they are let go. Returns 0, so_far, or -602 (-503 for memory)
  // when the bytes could not be kept.
  virtual result_t finish(result_t so_far) = 0;

protected:
  ~picture_sink() = default;
};

// How a file sink commits its file, and what came of it.
struct picture_commit {
  bool keep_existing = false;  // in: never replace what has the file's name
  bool name_taken = false;     // out: nothing written, something had the name
  int error = 0;               // out: the system's error number of a failure (os_error.h)
};

// A picture file at path, staged under a temporary name and committed as
// commit asks (replacing what has the name when commit is nullptr). A file
// committed prints its done line; a name kept under keep_existing gives 0
// with name_taken set. A failure's error number goes to commit.
class file_sink final : public picture_sink {
public:
  file_sink(const char* path, picture_commit* commit) : path_(path), commit_(commit) {}

  result_t open() override;
  bool write(const sink_piece* pieces, size_t count) override;
  result_t finish(result_t so_far) override;

private:
  staged_file file_;
  const char* path_;
  picture_commit* commit_;
};

// A picture's bytes in memory.
class memory_sink final : public picture_sink {
public:
  result_t open() override;
  bool write(const sink_piece* pieces, size_t count) override;
  result_t finish(result_t so_far) override;

  // The bytes of the picture finished with 0.
  const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
  std::vector<uint8_t> bytes_;
  bool out_of_memory_ = false;
};
