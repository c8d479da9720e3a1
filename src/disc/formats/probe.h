// What a format's reader made of a file, and the reasons given with it.
#pragma once

#include <utility>

#include "common/reason.h"

// What a format reader made of a file.
enum class probe {
  other,    // not this format: its signature is absent
  found,    // the data track was located
  refused,  // this format, but one that is not read; why says what is wrong
  damaged,  // this format, with sectors that cannot be served (cut short, failing its checksum)
};

// Sets *why and returns probe::refused.
inline probe refuse_as(reason* why, reason found) {
  *why = std::move(found);
  return probe::refused;
}

// Sets *why and returns probe::damaged.
inline probe damage_as(reason* why, reason found) {
  *why = std::move(found);
  return probe::damaged;
}
