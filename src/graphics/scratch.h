// Scratch memory that is released on every exit of its owner.
#pragma once

#include <cstddef>
#include <cstdint>

class scratch {
public:
  enum fill { unset, zeroed };

  // A zeroed block of a large size comes straight from the system as fresh
  // zero pages, so that the pages never touched cost nothing.
  explicit scratch(size_t size, fill how = unset);
  ~scratch();
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

  // False when the memory could not be obtained (report -503).
  explicit operator bool() const { return bytes_ != nullptr; }
  uint8_t* get() const { return bytes_; }

private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;  // obtained from the system's page allocator
};
