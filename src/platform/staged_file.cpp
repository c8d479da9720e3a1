#include "platform/staged_file.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/interrupt_cleanup.h"
#include "platform/os_error.h"
#include "platform/path_text.h"

namespace {

constexpr int kAttempts = 100;     // names tried before giving up on a crowded directory
constexpr size_t kSuffixMax = 48;  // ".tesk-<pid>-<n>.tmp" and its terminator

}  // namespace

staged_file::~staged_file() { discard(); }

// Keeps the system's error number and lets go of the temporary file.
bool staged_file::fail() {
  error_ = os_last_error();
  discard();
  return false;
}

result_t staged_file::create(const char* target) {
  static unsigned long counter = 0;
  target_ = target;
  const size_t directory = path_name_start(target);
  const size_t capacity = directory + kSuffixMax;
  temp_.reset(new (std::nothrow) char[capacity]);
  if (temp_ == nullptr) return RES_NO_MEMORY;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::memcpy(temp_.get(), target, directory);
    std::snprintf(temp_.get() + directory, kSuffixMax, ".tesk-%lu-%lu.tmp", process_id(),
                  counter++);
    // Held before the file exists, so that no moment is left in which an
    // interrupt would leave it behind.
    interrupt_cleanup_hold(temp_.get());
    if (open_new(temp_.get())) return RES_OK;
    if (!name_taken()) break;
  }
  error_ = os_last_error();
  interrupt_cleanup_release();
  temp_.reset();
  return RES_WRITE_FAILED;
}

bool staged_file::write(const piece* pieces, size_t count) {
  if (count > kMaxPieces) return false;
  if (handle_ == -1) return false;
  return write_pieces(pieces, count);
}

staged_file::committed staged_file::commit(bool replace) {
  if (handle_ == -1) return committed::failed;
  const bool done = close_file() && rename_temp(replace);
  const int error = os_last_error();
  const bool taken = !done && target_taken(replace);
  if (done) {
    interrupt_cleanup_release();
    temp_.reset();
    error_ = 0;
    return committed::yes;
  }
  discard();
  error_ = error;
  return taken ? committed::name_taken : committed::failed;
}

void staged_file::discard() {
  if (handle_ != -1) close_file();
  if (temp_ != nullptr) {
    remove_temp();
    interrupt_cleanup_release();
    temp_.reset();
  }
}
