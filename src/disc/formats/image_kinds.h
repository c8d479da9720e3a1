// The kinds of disc image read, as the help and the version text list them:
// made from the tables of formats and filters.
#pragma once

#include <vector>

// One kind of image in the help's list.
struct image_kind {
  const char* extensions;  // ".mds/.mdf"
  const char* help_word;   // said before them in the English help ("raw"), or nullptr
};

// Every kind, in the help's order.
std::vector<image_kind> disc_image_extensions();

// The kinds of disc image this build reads, for the version text: the
// formats, then the filters ("ISO, BIN, ..., ECM, CHD (cdlz, ...)").
const char* disc_image_kinds();
