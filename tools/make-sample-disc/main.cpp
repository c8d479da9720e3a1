// make-sample-disc DIR: writes a synthetic game disc for tesk-extract into DIR.
#include <cstdio>

#include "sample_pictures.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr,
                 "usage: make-sample-disc DIR\n"
                 "Writes the sample disc's game files into DIR: a new or empty folder,\n"
                 "or one that holds an earlier sample disc.\n");
    return 2;
  }
  std::string error;
  if (write_sample_disc(argv[1], &error) != 0) {
    std::fprintf(stderr, "make-sample-disc: %s\n", error.c_str());
    return 1;
  }
  std::printf("sample disc written to %s\n", argv[1]);
  return 0;
}
