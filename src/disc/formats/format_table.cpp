// The table of disc formats, in the order they are tried: the descriptors,
// whose signature is at the file's start, first; then the data files named
// as their descriptor's; then the images found from their end; then sectors
// settled at each size from byte 0; the images found from their end but cut
// short before it, known by their name; the cue sheet, a text, last.
#include "common/ascii.h"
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

// What an image of each format is called in a report; an image cut short is
// named by its extension.
struct format_kind_name {
  const disc_format* format;
  const char* kind;
};
constexpr format_kind_name kKinds[] = {
    {&kMdsFormat, "mds"}, {&kMdfFormat, "mds"}, {&kCcdFormat, "ccd"},
    {&kImgFormat, "ccd"}, {&kNrgFormat, "nrg"}, {&kCdiFormat, "cdi"},
    {&kIsoFormat, "iso"}, {&kRawFormat, "bin"}, {&kCueFormat, "cue"},
};

}  // namespace

std::span<const disc_format* const> disc_formats() { return kFormats; }

const char* format_kind(const disc_format& format, const std::filesystem::path& path) {
  for (const format_kind_name& k : kKinds)
    if (k.format == &format) return k.kind;
  const std::string extension = path.extension().string();
  for (const char* kind : {"nrg", "cdi"})
    if (extension.size() == 4 && ascii_equal_folded(std::string_view(extension).substr(1), kind))
      return kind;
  return nullptr;
}
