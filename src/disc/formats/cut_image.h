// Images whose track list lies at their end (Nero, DiscJuggler), cut short so
// that it is gone: known then by their name alone.
#pragma once

#include "disc/formats/disc_format.h"

extern const disc_format kCutImageFormat;
