#include "platform/work_crew.h"

// A page opened from disk gets no shared memory, so the web build has no
// threads: the crew starts none (spare_processors is 0 there) and has no
// signals to block nor processor mask to read.
void work_crew::start_unsignalled(void (*start)(void* context), void* context) { start(context); }

unsigned work_crew::affinity_processors() { return 1; }
