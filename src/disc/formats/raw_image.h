// Raw images (BIN): whole 2352-byte sectors from byte 0, some with 16 or 96
// bytes of subchannel after each (2368, 2448), some mode 2 sectors without
// their sync and header (2336).
#pragma once

#include "disc/formats/disc_format.h"

extern const disc_format kRawFormat;
