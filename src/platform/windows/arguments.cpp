#include "platform/arguments.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/path_text.h"

// The wide command line, so that any character of a file name survives
// whatever the ANSI code page; argv when it cannot be had.
std::vector<std::string> platform_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 1; i < count; ++i)
      args.push_back(platform_path_text(std::filesystem::path(wide[i])));
    LocalFree(wide);
    return args;
  }
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}
