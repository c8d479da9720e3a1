#include "program/revision.h"

#ifndef TESK_REVISION
#define TESK_REVISION ""
#endif

const char* build_revision() { return TESK_REVISION; }
