/*
 * Hands out the version strings the build defines as macros, with fallbacks so that it compiles
 * without them.
 */
#include "program/revision.h"

#ifndef TESK_REVISION
#define TESK_REVISION ""
#endif
#ifndef TESK_VERSION
#define TESK_VERSION ""
#endif

const char* build_revision() { return TESK_REVISION; }

const char* build_version() { return TESK_VERSION; }
