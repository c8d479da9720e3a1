// A block of heap memory owned by one scope and released on every exit: the
// jobs' file and picture buffers, and the scratch memory of the map and
// character operations.
#pragma once

#include <cstddef>
#include <cstdint>

class heap_block {
public:
  // The block's bytes are not set.
  explicit heap_block(size_t size);
  ~heap_block();
  heap_block(const heap_block&) = delete;
  heap_block& operator=(const heap_block&) = delete;

  // False when the memory could not be obtained (report -503).
  explicit operator bool() const { return bytes_ != nullptr; }
  uint8_t* get() const { return bytes_; }

private:
  uint8_t* bytes_ = nullptr;
};
