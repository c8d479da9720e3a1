#include "platform/interrupt_cleanup.h"

// A page's worker gets no signals: it ends with its page, and its files (in
// the worker's memory) with it. Nothing is held.
void interrupt_cleanup_hold(const char*) {}

void interrupt_cleanup_release() {}
