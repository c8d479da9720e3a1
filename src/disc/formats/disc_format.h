// A disc image format as the image opener sees it: its names for the user, a
// cheap check of a file, and the reader that opens the file's data track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "disc/formats/image_open.h"
#include "disc/formats/probe.h"

// Bytes of a file's start that a format's claim looks at.
inline constexpr size_t kFormatHead = 16;

// The file a format is asked about.
struct format_file {
  const std::filesystem::path& path;  // the host file, or the filter's file that holds the image
  image_bytes& bytes;                 // its bytes: disc->sectors', but for a descriptor beside it
  const uint8_t* head;                // its first kFormatHead bytes, zero past its end
};

// What is known of a format's files, for the order in which formats are tried.
enum format_trait : unsigned {
  kNamesFiles = 1,  // it reads the files beside the file: not tried in a decoded image
  kReadsEnd = 2,    // found from the file's end, which a decoded image reaches only by
                    // decoding it whole: tried there after the others
  kDescriptor = 4,  // a descriptor naming its data file, which a data file given alone is
                    // opened through
  kByName = 8,      // known by the file's name alone: not tried in a decoded image
};

struct disc_format {
  const char* name;        // in the version text ("MDS/MDF"); nullptr: listed by another entry
  const char* extensions;  // in the help text (".mds/.mdf")
  const char* help_word;   // said before the extensions in the English help ("raw"), or nullptr
  int listed;              // place in the lists the user reads (10, 20, ...: room between)
  unsigned traits;         // format_trait bits
  // Whether the file may be of this format; nullptr: the reader tells.
  bool (*claims)(const format_file& file);
  // Opens the data track into disc; probe::other when the file is not of this format.
  probe (*open)(const format_file& file, disc_image* disc, reason* why);
};

// The formats, in the order they are tried: cheapest check first.
std::span<const disc_format* const> disc_formats();

// What an image of format, opened from path, is called in a report ("bin",
// "cue", "mds"); nullptr for none.
const char* format_kind(const disc_format& format, const std::filesystem::path& path);
