// The process entry: the dialogue with the user and the chosen picture group.
#pragma once

#include "common/result_codes.h"

// Runs the whole dialogue on standard input and output and returns the exit
// status: the result of the chosen menu entry.
result_t tesk_dialogue();
