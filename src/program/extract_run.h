// The run of the command line: every chosen group of every source, with the
// accounting that gives the exit status.
#pragma once

#include <string>
#include <vector>

#include "program/command_line.h"

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Parses the arguments and does what they ask: the run, the help or the
// version text, or a usage error. Returns the exit status.
int tesk_command_line(const std::vector<std::string>& args);
