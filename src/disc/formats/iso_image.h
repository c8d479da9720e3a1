// ISO images: the 2048 bytes of user data of each sector, back to back.
#pragma once

#include "disc/formats/disc_format.h"

extern const disc_format kIsoFormat;
