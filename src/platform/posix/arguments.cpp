/*
 * Copies argv from index 1, so the program's own name is left out.
 */
#include "platform/arguments.h"

std::vector<std::string> platform_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}
