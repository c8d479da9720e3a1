// The progress line of a run over several sources: one line on standard
// error, "disc 3/8: disc3.chd", rewritten in place as each source begins.
//
// It is kept only when standard error is a terminal, so a file or pipe never
// gets it. Every other output of the tool (con_out) steps it aside first and
// draws it again after, so the messages keep one line each; the end of the
// run clears it. A long read shows how far it has come after the source's
// name: a member of an archive in megabytes, a source read whole for its
// tracks' digests as its track and percentage ("disc1.cue: track 2/3 45%").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/run_context.h"

// The line's state, owned by the run. While it is kept it is what the run's
// output steps aside (run_state().aside); when it ends, the output lets go
// of it.
struct progress_line final : output_aside {
  progress_line() = default;
  ~progress_line();
  progress_line(const progress_line&) = delete;
  progress_line& operator=(const progress_line&) = delete;

  bool active = false;
  bool shown = false;     // the line is on the terminal now
  bool numbered = false;  // several sources: each shown as it begins
  size_t total = 0;
  size_t columns = 0;  // the terminal's width
  std::string text;    // the line's text, cut to the width
  size_t text_columns = 0;
  std::string label;         // the source in hand, as the line names it
  std::string reading_text;  // a whole read's part, as last shown

  // Output beside the line: erases it before, draws it again after.
  void hide() override;
  void restore() override;
  // A long read of the source in hand: its bytes read of its size after the
  // source's label, until all are read.
  void show_reading(uint64_t done, uint64_t size) override;
  // A source in hand read whole (its tracks checked): the track and how much
  // of it is read after the source's label, until the last is read.
  void show_tracks(unsigned track, unsigned tracks, unsigned percent) override;
};

// Starts keeping the line for a run over total sources, unless quiet or
// standard error is no terminal. With one source the line stays empty until
// a long read shows how far it has come.
void progress_start(progress_line& line, size_t total, bool quiet);

// Shows that source number (from 1), given as shown, is in hand (with one
// source, only once a long read is shown).
void progress_source(progress_line& line, size_t number, const std::string& shown);

// Clears the line and stops keeping it.
void progress_end(progress_line& line);
