// tesk-extract: writes the still pictures of the game disc as BMP files.
#include "console/con_out.h"
#include "console/dialogue.h"

int main() {
  con_init();
  return tesk_dialogue();
}
