// Memory settings of the C library.
#pragma once

// Lets the C library keep freed blocks for the next request: the jobs obtain
// and release buffers of the same sizes picture after picture, and reusing
// pages already touched costs far less than mapping fresh ones each time.
void platform_keep_freed_memory();

// Under a limit on the address space (ulimit -v), lets every thread
// allocate from the one heap of the process: a heap of a thread's own (as
// glibc gives each worker) reserves 64 MiB of address space, which the limit
// then lacks. Without a limit the workers keep heaps of their own, which
// spares them waiting for each other.
void platform_fit_heap_to_address_space();
