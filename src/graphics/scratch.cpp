#include "graphics/scratch.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

// From this size on a zeroed block is mapped rather than cleared: the C
// library's allocator would clear a reused block byte for byte.
constexpr size_t kMapFrom = size_t{128} << 10;

void* map_zeroed(size_t size) {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
#endif
}

void unmap(void* block, size_t size) {
#if defined(_WIN32)
  (void)size;
  VirtualFree(block, 0, MEM_RELEASE);
#else
  ::munmap(block, size);
#endif
}

}  // namespace

scratch::scratch(size_t size, fill how) : size_(size > 0 ? size : 1) {
  if (how == zeroed && size_ >= kMapFrom) {
    bytes_ = static_cast<uint8_t*>(map_zeroed(size_));
    mapped_ = true;
  } else if (how == zeroed) {
    bytes_ = static_cast<uint8_t*>(std::calloc(size_, 1));
  } else {
    bytes_ = static_cast<uint8_t*>(std::malloc(size_));
  }
}

scratch::~scratch() {
  if (bytes_ == nullptr) return;
  if (mapped_) {
    unmap(bytes_, size_);
  } else {
    std::free(bytes_);
  }
}
