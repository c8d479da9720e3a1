// tesk-extract: writes the still pictures of the game's discs as image files.
// Without arguments it runs the dialogue; with them, the command line.
#include "console/con_out.h"
#include "console/dialogue.h"
#include "console/extract_run.h"
#include "platform/arguments.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
  platform_keep_freed_memory();
  con_init();
  if (argc <= 1) return tesk_dialogue();
  return tesk_command_line(platform_arguments(argc, argv));
}
