#include "graphics/scratch.h"

#include <cstdlib>

scratch::scratch(size_t size) : bytes_(static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1))) {}

scratch::~scratch() { std::free(bytes_); }
