// The one stream of what becomes of each picture: begun by its job, handed
// over to be written later, ended as written, kept or failed with the
// failure's reason. The output and the reporter tell it; the run's listener
// (run_state().pictures) hears it, synchronously, in the order told.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/run_context.h"

// Begun, handed over and ended tell a picture's way; noted tells a note on
// the source or on the game file in hand (a sector repaired), which changes
// no picture's outcome.
enum class picture_step { begun, handed, ended, noted };

// How a picture ended: written, kept (its file existed, under no_clobber) or failed.
enum class picture_outcome { written, kept, failed };

struct picture_event {
  picture_step step;
  // The job's file name ("MENUEN_1.BMP"); nullptr for the picture in hand,
  // whichever it is: a failure the reporter collected, which the job may
  // still tell as its picture's end, or never.
  const char* file_name;
  picture_outcome outcome = picture_outcome::written;  // of an end
  std::string_view reason = {};                        // of a failure ("SAVE.SCB: file not found")
  // The failure's stable name, the same in every language ("file_not_found",
  // a reason_name); nullptr for none.
  const char* reason_key = nullptr;
  // Of an end: the game file in hand when the picture was made (its logical
  // path without the drive), nullptr when none; of one written or kept, the
  // file's path and the picture it holds.
  const char* game_file = nullptr;
  const char* path = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 0;
};

class picture_listener {
public:
  virtual void on_picture(const picture_event& event) = 0;

protected:
  ~picture_listener() = default;
};

// Tells the run's listener, if any.
inline void tell_picture(const picture_event& event) {
  if (picture_listener* listener = run_state().pictures) listener->on_picture(event);
}
