// The state of a run, in one place: the program sets it before the run and
// the layers below read it through run_state(). Nothing here is a file-scope
// global of its own elsewhere.
#pragma once

#include <cstdint>
#include <string>

class disc_source;
class picture_listener;
struct picture_writer;

// What steps aside while the tool writes any text to the console (the
// progress line): hidden before, restored after.
class output_aside {
public:
  virtual void hide() = 0;
  virtual void restore() = 0;
  // How far a long read of one stream (a member of an archive) has come:
  // done bytes of total (done == total: the read is over). Shown where the
  // line can show it.
  virtual void show_reading(uint64_t done, uint64_t total) {
    (void)done;
    (void)total;
  }
  // How far a source read whole (its tracks checked) has come: track of
  // tracks, percent of it read (the last at 100: the read is over).
  virtual void show_tracks(unsigned track, unsigned tracks, unsigned percent) {
    (void)track;
    (void)tracks;
    (void)percent;
  }

protected:
  ~output_aside() = default;
};

struct run_context {
  // Where and how pictures are written (output). Without a writer, the
  // dialogue's way: BMP into the current folder, replacing files.
  std::string output_folder;  // UTF-8; empty: the current folder
  const picture_writer* writer = nullptr;
  bool no_clobber = false;  // a file of a picture's name is kept, never replaced
  // Who hears what becomes of each picture (common/picture_event.h); not owned.
  picture_listener* pictures = nullptr;

  // What messages are like (report, texts).
  bool command_line = false;   // messages on standard error, each failure told as a picture's
  bool japanese = false;       // the language of the texts
  bool quiet = false;          // no done lines, kept notes or progress line
  bool no_done_lines = false;  // no done lines: the report takes standard output
  std::string source_name;     // the source as the user gave it, named by messages
  // The game file being read (its logical path without the drive), cut to 63 bytes.
  char file_in_hand[64] = "";

  // What the disc readers check.
  // Decode ECM images whole once, on opening, to check the checksum of their
  // stream (off by default: a full disc takes a second or so, while the
  // index alone takes milliseconds).
  bool ecm_check = false;

  // Held by the run (program), which sets them while it holds them.
  // The source the jobs read their game files from (reader); without one,
  // every file is absent.
  disc_source* source = nullptr;
  // The progress line kept on the terminal, which every other output steps
  // aside; nullptr when none is kept.
  output_aside* aside = nullptr;
  // The folder the pictures go into, told when a desktop window closes;
  // empty when the run noted none.
  std::string desktop_folder;
};

// The run's state. One per process; the program resets it for each run.
run_context& run_state();
