// Reads one block of a game file, exactly or partially, at an offset.
#pragma once

#include <cstdint>

#include "common/result_codes.h"

// path is the logical path (drive root and file name, such as q:\RESULT.PRG);
// the file is looked up by its name in the run's source (run_state().source).
// Exact read (partial == 0): 0 when length bytes came, -601 otherwise.
// Partial read: the number of bytes read (0 to length).
// A missing file is reported here with its path (-201) and gives -1;
// a read or positioning error gives -601, as does a source too damaged to
// tell whether it holds the file (held with the damage as its reason); bad
// arguments give -501.
result_t fread_chk(const char* path, void* buffer, uint8_t partial, int32_t length, int32_t offset);
