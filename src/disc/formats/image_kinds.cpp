/*
 * Builds the two lists of readable image kinds that the user sees, the help's rows and the version
 * text, from the tables behind disc_formats() and image_filters(). Formats without a name are
 * skipped, as another entry lists them. The help merges formats and filters by their listed
 * number; the version text sorts the formats alone and appends the filters in table order.
 */
#include "disc/formats/image_kinds.h"

#include <algorithm>
#include <string>

#include "disc/filters/image_filter.h"
#include "disc/formats/disc_format.h"

namespace {

struct listed_kind {
  int listed;
  image_kind kind;
};

}  // namespace

std::vector<image_kind> disc_image_extensions() {
  std::vector<listed_kind> listed;
  for (const disc_format* format : disc_formats())
    if (format->name != nullptr)
      listed.push_back({format->listed, {format->extensions, format->help_word}});
  for (const image_filter& filter : image_filters())
    listed.push_back({filter.listed, {filter.extensions, nullptr}});
  // Stable, so entries with equal listed numbers keep their table order, formats before filters.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const listed_kind& a, const listed_kind& b) { return a.listed < b.listed; });
  std::vector<image_kind> kinds;
  for (const listed_kind& entry : listed) kinds.push_back(entry.kind);
  return kinds;
}

const char* disc_image_kinds() {
  // Built on the first call and kept, so the returned pointer stays valid.
  static const std::string kinds = [] {
    std::vector<const disc_format*> formats;
    for (const disc_format* format : disc_formats())
      if (format->name != nullptr) formats.push_back(format);
    std::stable_sort(
        formats.begin(), formats.end(),
        [](const disc_format* a, const disc_format* b) { return a->listed < b->listed; });
    std::string text;
    for (const disc_format* format : formats) text += std::string(format->name) + ", ";
    std::string missing;
    for (const image_filter& filter : image_filters()) {
      if (!filter.built_in) {
        missing += std::string(" (no ") + filter.name + ")";
        continue;
      }
      text += filter.name;
      const char* notes = filter.notes != nullptr ? filter.notes() : nullptr;
      if (notes != nullptr) text += std::string(" (") + notes + ")";
      text += ", ";
    }
    // Each entry so far ends in a comma and a space; the last pair goes before the filters not
    // built in are added.
    text.resize(text.size() - 2);
    text += missing;
    return text;
  }();
  return kinds.c_str();
}
