/*
 * Holds the table of picture formats and the lookups made from it. write_picture_file joins a
 * chosen writer to a file sink, and the writer's encoder then drives that sink from open to
 * finish.
 */
#include "output/picture_writers.h"

#include <cstring>

#include "common/ascii.h"
#include "output/bmp_out.h"
#include "output/png_out.h"

namespace {

// The order matters: default_writer takes the first entry, and writer_format_list follows the same
// order.
constexpr picture_writer kWriters[] = {
    {"bmp", ".BMP", bmp_encode, false},
    {"png", ".PNG", png_encode, true},
};
constexpr size_t kWriterCount = sizeof kWriters / sizeof kWriters[0];

}  // namespace

const picture_writer* picture_writers() { return kWriters; }

size_t picture_writer_count() { return kWriterCount; }

const picture_writer& default_writer() { return kWriters[0]; }

const picture_writer* find_writer(std::string_view name) {
  for (const picture_writer& w : kWriters) {
    if (ascii_equal_folded(name, w.name)) return &w;
  }
  return nullptr;
}

std::string writer_format_list() {
  std::string list;
  for (const picture_writer& w : kWriters) {
    if (!list.empty()) list += ' ';
    for (const char* c = w.name; *c != '\0'; ++c) list += ascii_upper(*c);
  }
  return list;
}

std::string writer_file_name(const picture_writer& writer, const char* file_name) {
  std::string name(file_name);
  const size_t ending = std::strlen(kJobPictureExtension);
  // The length test keeps the subtraction from wrapping on short names. "MENUEN_1.BMP" has 12
  // characters, so the last 4 are replaced from index 8; a name without this exact upper-case
  // ending stays as it is.
  if (name.size() >= ending &&
      name.compare(name.size() - ending, ending, kJobPictureExtension) == 0)
    name.replace(name.size() - ending, ending, writer.extension);
  return name;
}

result_t write_picture_file(const picture_writer& writer, const char* path, const dot_image& image,
                            picture_commit* commit) {
  if (path == nullptr) return RES_BAD_ARG;
  file_sink sink(path, commit);
  return writer.encode(image, sink);
}
