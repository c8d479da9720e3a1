// tesk-extract: writes the still pictures of the game disc as BMP files.
#include "console/con_out.h"
#include "console/dialogue.h"
#include "platform/memory.h"

int main() {
  platform_keep_freed_memory();
  con_init();
  return tesk_dialogue();
}
