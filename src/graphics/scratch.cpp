/*
 * Ties one C heap block to an object's lifetime.
 */
#include "graphics/scratch.h"

#include <cstdlib>

// Size 0 requests 1 byte, so null always means failure.
scratch::scratch(size_t size, fill how)
    : bytes_(static_cast<uint8_t*>(how == zeroed ? std::calloc(size > 0 ? size : 1, 1)
                                                 : std::malloc(size > 0 ? size : 1))) {}

scratch::~scratch() { std::free(bytes_); }
