// make-sample-disc DIR: writes a synthetic game disc for tesk-extract into DIR.
#include <cstdio>
#include <cstring>

#include "sample_pictures.h"

namespace {

constexpr const char* kUsage =
    "usage: make-sample-disc DIR\n"
    "Writes the sample disc's game files into DIR: a new or empty folder,\n"
    "or one that holds an earlier sample disc. A folder whose name starts\n"
    "with '-' is named as ./-NAME.\n"
    "\n"
    "  -h, --help  print this text and exit\n";

// A usage error: what was wrong, and where to look, on standard error.
int usage_error(const char* what, const char* argument) {
  std::fprintf(stderr, "make-sample-disc: %s%s\n", what, argument);
  std::fprintf(stderr, "Try 'make-sample-disc --help' for more information.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is looked for among all arguments first, so it wins even beside an unknown option or an
  // extra folder.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  // Runs before the count checks, so a bad option is reported ahead of a missing or extra folder.
  // A lone "-" is rejected too.
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') return usage_error("unknown option ", argv[i]);
  }
  // From here on argv[1] exists, which the tests below rely on.
  if (argc < 2) return usage_error("missing folder", "");
  if (argc > 2) return usage_error("extra argument ", argv[2]);
  if (argv[1][0] == '\0') return usage_error("empty folder name", "");
  std::string error;
  // Exit status 1 means the disc could not be written, as opposed to 2 for a wrong command line.
  if (write_sample_disc(argv[1], &error) != 0) {
    std::fprintf(stderr, "make-sample-disc: %s\n", error.c_str());
    return 1;
  }
  std::printf("sample disc written to %s\n", argv[1]);
  return 0;
}
