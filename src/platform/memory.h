// Memory settings of the C library.
#pragma once

// Lets the C library keep freed blocks for the next request: the jobs obtain
// and release buffers of the same sizes picture after picture, and reusing
// pages already touched costs far less than mapping fresh ones each time.
void platform_keep_freed_memory();

// Lets every thread allocate from the one heap of the process: a thread's
// heap of its own (as glibc gives each worker) reserves tens of megabytes of
// address space, which a limit on it (ulimit -v) then lacks, while the
// workers allocate a few blocks for each picture and seldom meet there.
void platform_share_one_heap();
