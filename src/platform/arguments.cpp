/*
 * Collects the program's arguments without its name, on Windows by splitting the wide command line
 * again and converting each part to text.
 */
#include "platform/arguments.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/path_text.h"
#endif

std::vector<std::string> platform_arguments(int argc, char** argv) {
  std::vector<std::string> args;
#if defined(_WIN32)
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 1; i < count; ++i)
      args.push_back(platform_path_text(std::filesystem::path(wide[i])));
    // The whole argument array is one block, so one LocalFree releases it.
    LocalFree(wide);
    return args;
  }
#endif
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}
