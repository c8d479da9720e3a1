#include "platform/memory.h"

// Any C library header tells whether this is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>
#endif

void platform_keep_freed_memory() {
#if defined(__GLIBC__)
  // Blocks up to this size come from the heap and stay there once freed.
  constexpr int kKeep = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, kKeep);
  mallopt(M_TRIM_THRESHOLD, kKeep);
#endif
}

void platform_fit_heap_to_address_space() {
#if defined(__GLIBC__)
  rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 1);
#endif
}
