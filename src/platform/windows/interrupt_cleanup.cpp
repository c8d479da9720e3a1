#include "platform/interrupt_cleanup.h"

#include <windows.h>

#include <cstring>
#include <filesystem>

#include "platform/path_text.h"

namespace {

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

}  // namespace

void interrupt_cleanup_hold(const char* path) {
  install_once();
  const std::filesystem::path wide = platform_path(path);
  const size_t length = wide.native().size();
  AcquireSRWLockExclusive(&g_lock);
  g_held = length > 0 && length < kMaxName;
  if (g_held) std::memcpy(g_name, wide.c_str(), (length + 1) * sizeof(wchar_t));
  ReleaseSRWLockExclusive(&g_lock);
}

void interrupt_cleanup_release() {
  AcquireSRWLockExclusive(&g_lock);
  g_held = false;
  ReleaseSRWLockExclusive(&g_lock);
}
