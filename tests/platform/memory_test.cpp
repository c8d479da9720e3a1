#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A block of a full-screen character buffer's size comes from the heap, not
// from a mapping of its own, and stays there once freed: the next picture
// then reuses pages already touched instead of faulting in fresh ones.
TEST(KeepFreedMemory, LargeBlocksComeFromTheHeapAndStay) {
#if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 33)
  GTEST_SKIP() << "only glibc 2.33 and later's allocator is tuned and inspected";
#else
  platform_keep_freed_memory();
  constexpr size_t kBlock = 1 << 20;
  const size_t mapped = mallinfo2().hblks;
  void* block = std::malloc(kBlock);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(mallinfo2().hblks, mapped);
  const size_t heap = mallinfo2().arena;
  std::free(block);
  EXPECT_EQ(mallinfo2().arena, heap);
#endif
}
