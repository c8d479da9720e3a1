#include "platform/drives.h"

#include "platform/ascii.h"

std::string platform_default_drive(char letter) {
#if defined(_WIN32)
  // The drive root as typed; the file system takes the letter in either case.
  return std::string(1, letter) + ":\\";
#else
  return std::string("/mnt/") + ascii_lower(letter);
#endif
}

bool platform_has_drive_letters() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}
