/*
 * Matches files by the end of their name, and opens a data file by way of the descriptor beside
 * it. The first descriptor format to claim that sibling settles the result, even when it refuses.
 */
#include "disc/formats/data_file.h"

#include <algorithm>
#include <memory>

#include "common/ascii.h"
#include "disc/formats/beside.h"
#include "platform/path_text.h"

bool named_as(const format_file& file, const char* data_extension) {
  return ascii_ends_with_folded(platform_path_text(file.path.filename()), data_extension);
}

probe open_through_descriptor(const format_file& file, const char* descriptor_extension,
                              disc_image* disc, reason* why) {
  const std::filesystem::path path = sibling_with_extension(file.path, descriptor_extension);
  if (path.empty()) return probe::other;
  std::unique_ptr<image_bytes> bytes = open_host_image_bytes(path);
  if (bytes == nullptr) return probe::other;
  uint8_t head[kFormatHead] = {};
  if (!bytes->read(0, head, std::min<uint64_t>(sizeof head, bytes->size()))) return probe::other;
  const format_file descriptor{path, *bytes, head};
  for (const disc_format* format : disc_formats()) {
    // The trait is tested first because claims may be null, as in kCdiFormat; a format with
    // kDescriptor has to supply one.
    if ((format->traits & kDescriptor) == 0 || !format->claims(descriptor)) continue;
    return format->open(descriptor, disc, why);
  }
  return probe::other;
}
