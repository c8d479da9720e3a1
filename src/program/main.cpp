// tesk-extract: writes the still pictures of the game's discs as image files.
// Without arguments it runs the dialogue; with them, the command line.
#include "platform/arguments.h"
#include "platform/console_session.h"
#include "platform/memory.h"
#include "program/desktop_end.h"
#include "program/dialogue.h"
#include "program/extract_run.h"
#include "texts/con_out.h"

int main(int argc, char** argv) {
  platform_keep_freed_memory();
  platform_fit_heap_to_address_space();
  platform_quiet_error_mode();
  con_init();
  int status = 0;
  if (argc <= 1) {
    status = tesk_dialogue();
    // The dialogue wrote into the current folder; a failure is told instead.
    if (status == 0) desktop_set_output(".");
  } else {
    status = tesk_command_line(platform_arguments(argc, argv));
  }
  desktop_end();
  return status;
}
