/*
 * Holds one C heap block until destruction, requesting at least one byte so null means failure.
 */
#include "graphics/heap_block.h"

#include <cstdlib>

heap_block::heap_block(size_t size, fill how)
    : bytes_(static_cast<uint8_t*>(how == zeroed ? std::calloc(size > 0 ? size : 1, 1)
                                                 : std::malloc(size > 0 ? size : 1))) {}

heap_block::~heap_block() { std::free(bytes_); }
