#include "platform/work_crew.h"

// Console events come on a thread of their own, whatever the workers do.
void work_crew::start_unsignalled(void (*start)(void* context), void* context) { start(context); }

unsigned work_crew::affinity_processors() { return 0; }
