// Filters over the bytes of an image: files that hold a disc image in
// another form (compressed, or with the sectors' computable parts left out),
// decoded back into the image's bytes for the disc formats to recognise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "disc/sectors/image_bytes.h"

// Bytes of a file's start that a filter's probe looks at.
inline constexpr size_t kFilterHead = 8;

// What a filter made of a file that it claimed.
struct filtered_image {
  std::unique_ptr<image_bytes> bytes;  // the decoded image; nullptr when it cannot be read
  bool damaged = false;                // without bytes: damaged, not a kind that is not read
  uint32_t sector_size = 0;            // the image is one data track of such sectors; 0: any image
};

struct image_filter {
  const char* name;        // in the version text ("ECM")
  const char* extensions;  // in the help text (".ecm")
  int listed;              // place among the formats in the help's list
  bool built_in;           // false: files of this kind are refused, saying so
  // What the version text says of it in parentheses (its codecs), or nullptr.
  const char* (*notes)();
  // Whether the file, of size bytes, starts with head (kFilterHead bytes,
  // zero past its end) as this filter's files do.
  bool (*probe)(const uint8_t* head, uint64_t size);
  // Decodes the file; without bytes, *why says why.
  filtered_image (*open)(std::unique_ptr<image_bytes> file, reason* why);
  // Why the decoded image is refused when no format finds a volume in it.
  reason_id none_inside;
  const char* kind;  // what an image of it is called in a report ("chd")
};

// The filters, cheapest check first.
std::span<const image_filter> image_filters();

// The filter whose probe claims the file; nullptr when none does.
const image_filter* find_image_filter(const uint8_t* head, uint64_t size);
