// Scratch memory that is released on every exit of its scope.
#pragma once

#include <cstddef>
#include <cstdint>

class scratch {
public:
  enum fill { unset, zeroed };

  // A zeroed block costs nothing more where the C library has fresh memory,
  // which it knows to be zero and leaves untouched until used.
  explicit scratch(size_t size, fill how = unset);
  ~scratch();
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

  // False when the memory could not be obtained (report -503).
  explicit operator bool() const { return bytes_ != nullptr; }
  uint8_t* get() const { return bytes_; }

private:
  uint8_t* bytes_ = nullptr;
};
