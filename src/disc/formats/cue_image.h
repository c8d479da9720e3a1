// Cue sheets as a disc image: the sheet's text, and the image file that
// holds the data track it lays out.
#pragma once

#include "disc/formats/disc_format.h"

extern const disc_format kCueFormat;
