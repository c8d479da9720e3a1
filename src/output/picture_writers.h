// The picture writers: each format's name, its files' extension and its
// encoder, the one table that --format, the help, --version and the file
// names are made from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result_codes.h"
#include "graphics/dot_image.h"
#include "output/picture_sink.h"

struct picture_writer {
  const char* name;       // as --format takes it, in lower case ("bmp")
  const char* extension;  // of its files (".BMP")
  // Writes image into sink (open, write, finish). Returns 0, -501 (nothing
  // opened), -503 or -602.
  result_t (*encode)(const dot_image& image, picture_sink& sink);
  // Its pictures are compressed on worker threads while the jobs go on and
  // written later, in order (picture_out); only PNG is.
  bool written_behind;
};

// The writers, the default (BMP) first.
const picture_writer* picture_writers();
size_t picture_writer_count();
const picture_writer& default_writer();

// The writer whose name is name, ASCII case folded; nullptr for none.
const picture_writer* find_writer(std::string_view name);

// The formats that --version lists: "BMP PNG".
std::string writer_format_list();

// The extension of the jobs' picture names, which the writer's replaces.
inline constexpr const char* kJobPictureExtension = ".BMP";

// file_name (a job's "MENUEN_1.BMP") as writer names its file ("MENUEN_1.PNG").
std::string writer_file_name(const picture_writer& writer, const char* file_name);

// Writes image with writer as the file path; see file_sink for commit.
// Returns 0, -501 (nothing created), -503 or -602.
result_t write_picture_file(const picture_writer& writer, const char* path, const dot_image& image,
                            picture_commit* commit = nullptr);
