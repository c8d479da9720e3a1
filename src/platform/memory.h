// Memory settings of the C library.
#pragma once

// Lets the C library keep freed blocks for the next request: the jobs obtain
// and release buffers of the same sizes picture after picture, and reusing
// pages already touched costs far less than mapping fresh ones each time.
void platform_keep_freed_memory();
