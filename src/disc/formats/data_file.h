// A data file given without its descriptor (an .mdf for its .mds, an .img
// for its .ccd), opened through the descriptor beside it.
#pragma once

#include <string>

#include "disc/formats/disc_format.h"

// Whether the file's name ends in data_extension (".mdf"), in any case.
bool named_as(const format_file& file, const char* data_extension);

// The data track that the descriptor beside the file, named as it is with
// descriptor_extension (".mds") in place of its own, describes; probe::other
// when there is none or it is no descriptor.
probe open_through_descriptor(const format_file& file, const char* descriptor_extension,
                              disc_image* disc, reason* why);

// The two as a format's claim and open, for a data file named with
// data_extension and its descriptor with descriptor_extension.
template <const char* data_extension>
bool named_as(const format_file& file) {
  return named_as(file, data_extension);
}
template <const char* descriptor_extension>
probe open_through_descriptor(const format_file& file, disc_image* disc, reason* why) {
  return open_through_descriptor(file, descriptor_extension, disc, why);
}
