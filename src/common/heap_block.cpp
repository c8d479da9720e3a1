/*
 * Pairs one malloc with one free.
 */
#include "common/heap_block.h"

#include <cstdlib>

// Size 0 requests one byte, as malloc(0) may return null.
heap_block::heap_block(size_t size)
    : bytes_(static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1))) {}

heap_block::~heap_block() { std::free(bytes_); }
