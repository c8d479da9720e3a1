// Scratch memory that is released on every exit of its owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

class scratch {
public:
  explicit scratch(size_t size) : bytes_(new (std::nothrow) uint8_t[size > 0 ? size : 1]) {}
  // False when the memory could not be obtained (report -503).
  explicit operator bool() const { return bytes_ != nullptr; }
  uint8_t* get() const { return bytes_.get(); }

private:
  std::unique_ptr<uint8_t[]> bytes_;
};
