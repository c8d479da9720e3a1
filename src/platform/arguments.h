// The program's arguments as UTF-8 text.
#pragma once

#include <string>
#include <vector>

// The arguments after the program name. On Windows they are taken from the
// wide command line, so that any character the system allows comes through.
std::vector<std::string> platform_arguments(int argc, char** argv);
