#include "platform/host_file.h"

bool host_file::read_at(uint64_t offset, void* buffer, size_t length, size_t* got) {
  *got = 0;
  auto* out = static_cast<char*>(buffer);
  while (*got < length) {
    size_t done = 0;
    if (!read_once(offset + *got, out + *got, length - *got, &done)) return false;
    if (done == 0) return true;
    *got += done;
  }
  return true;
}
