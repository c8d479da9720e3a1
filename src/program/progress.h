// The progress line of a run over several sources: one line on standard
// error, "disc 3/8: disc3.chd", rewritten in place as each source begins.
//
// It is kept only when standard error is a terminal, so a file or pipe never
// gets it. Every other output of the tool (con_out) steps it aside first and
// draws it again after, so the messages keep one line each; the end of the
// run clears it.
#pragma once

#include <cstddef>
#include <string>

// Starts keeping the line for a run over total sources, unless quiet, there
// is only one source, or standard error is no terminal.
void progress_start(size_t total, bool quiet);

// Shows that source number (from 1), given as shown, is in hand.
void progress_source(size_t number, const std::string& shown);

// Clears the line and stops keeping it.
void progress_end();

// Output beside the line (con_out): erases it before, draws it again after.
void progress_hide();
void progress_restore();
