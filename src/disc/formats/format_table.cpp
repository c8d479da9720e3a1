// The table of disc formats, in the order they are tried: the descriptors,
// whose signature is at the file's start, first; then the data files named
// as their descriptor's; then the images found from their end; then sectors
// settled at each size from byte 0; the images found from their end but cut
// short before it, known by their name; the cue sheet, a text, last.
#include "disc/formats/ccd.h"
#include "disc/formats/cdi.h"
#include "disc/formats/cue_image.h"
#include "disc/formats/cut_image.h"
#include "disc/formats/disc_format.h"
#include "disc/formats/iso_image.h"
#include "disc/formats/mds.h"
#include "disc/formats/nrg.h"
#include "disc/formats/raw_image.h"

namespace {

constexpr const disc_format* kFormats[] = {
    &kMdsFormat, &kCcdFormat, &kMdfFormat, &kImgFormat,      &kNrgFormat,
    &kCdiFormat, &kIsoFormat, &kRawFormat, &kCutImageFormat, &kCueFormat,
};

}  // namespace

std::span<const disc_format* const> disc_formats() { return kFormats; }
