#include "platform/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

constexpr size_t kMaxName = 4096;
char g_name[kMaxName];
volatile sig_atomic_t g_held = 0;
// Every signal whose default action ends the process and that a user or
// the system sends to a run: a closed pipe, a timer, a terminal's keys.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};

// Only async-signal-safe calls. The signal is blocked while the handler runs:
// raised again with its default action, it ends the process as soon as the
// handler returns.
extern "C" void on_signal(int number) {
  if (g_held != 0) ::unlink(g_name);
  ::signal(number, SIG_DFL);
  ::raise(number);
}

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action = {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  // A file grown past the size limit is a failed write (EFBIG), reported like
  // a full disk, not the end of the process.
  ::signal(SIGXFSZ, SIG_IGN);
  for (int number : kSignals) {
    // Only signals left to their default action: one ignored from the start
    // (nohup, a background job) stays ignored, and a handler that a host
    // process installed (a fuzzer's timer among them) stays its own.
    struct sigaction old;
    if (::sigaction(number, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
        old.sa_handler != SIG_DFL)
      continue;
    ::sigaction(number, &action, nullptr);
  }
}

}  // namespace

void interrupt_cleanup_hold(const char* path) {
  install_once();
  g_held = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const size_t length = std::strlen(path);
  if (length >= kMaxName) return;
  std::memcpy(g_name, path, length + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_held = 1;
}

void interrupt_cleanup_release() { g_held = 0; }
