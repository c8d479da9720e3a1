#include "platform/interrupt_cleanup.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>

#include "platform/path_text.h"
#else
#include <signal.h>
#include <unistd.h>

#include <atomic>
#endif

namespace {

#if defined(_WIN32)

// The console handler runs on a thread of its own: the name is changed and
// used under a lock.
constexpr size_t kMaxName = 32768;
wchar_t g_name[kMaxName];
bool g_held = false;
SRWLOCK g_lock = SRWLOCK_INIT;

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The file is open for writing with deletion shared: it goes when the
      // process ends and closes it. The lock stays taken, so the name stays
      // what was deleted until the process is gone.
      AcquireSRWLockExclusive(&g_lock);
      if (g_held) DeleteFileW(g_name);
      break;
    default:
      break;
  }
  // The next handler, the system's own, ends the process.
  return FALSE;
}

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

#else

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

#endif

}  // namespace

void interrupt_cleanup_hold(const char* path) {
  install_once();
#if defined(_WIN32)
  const std::filesystem::path wide = platform_path(path);
  const size_t length = wide.native().size();
  AcquireSRWLockExclusive(&g_lock);
  g_held = length > 0 && length < kMaxName;
  if (g_held) std::memcpy(g_name, wide.c_str(), (length + 1) * sizeof(wchar_t));
  ReleaseSRWLockExclusive(&g_lock);
#else
  g_held = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const size_t length = std::strlen(path);
  if (length >= kMaxName) return;
  std::memcpy(g_name, path, length + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_held = 1;
#endif
}

void interrupt_cleanup_release() {
#if defined(_WIN32)
  AcquireSRWLockExclusive(&g_lock);
  g_held = false;
  ReleaseSRWLockExclusive(&g_lock);
#else
  g_held = 0;
#endif
}
