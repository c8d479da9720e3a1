#include "platform/work_crew.h"

#include <pthread.h>
#include <signal.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <cstddef>

namespace {

#if defined(__GLIBC__)
// A worker's stack: its tasks (compressing a picture) need little of it,
// and a thread's default (the stack limit, 8 MiB as a rule) is address space
// reserved for each worker, which a limit on it (ulimit -v) then lacks.
constexpr size_t kWorkerStack = size_t{256} << 10;

// While it lives, threads started without attributes of their own (as
// std::thread starts them) get stacks of kWorkerStack bytes, or the
// default when that is smaller.
class worker_stacks {
public:
  worker_stacks() {
    if (pthread_getattr_default_np(&before_) != 0) return;
    held_ = true;
    pthread_attr_t small;
    if (pthread_getattr_default_np(&small) != 0) return;
    size_t size = 0;
    if (pthread_attr_getstacksize(&small, &size) == 0 && (size == 0 || size > kWorkerStack) &&
        pthread_attr_setstacksize(&small, kWorkerStack) == 0)
      set_ = pthread_setattr_default_np(&small) == 0;
    pthread_attr_destroy(&small);
  }
  ~worker_stacks() {
    if (set_) pthread_setattr_default_np(&before_);
    if (held_) pthread_attr_destroy(&before_);
  }
  worker_stacks(const worker_stacks&) = delete;
  worker_stacks& operator=(const worker_stacks&) = delete;

private:
  pthread_attr_t before_;
  bool held_ = false;
  bool set_ = false;
};
#else
struct worker_stacks {};
#endif

}  // namespace

void work_crew::start_unsignalled(void (*start)(void* context), void* context) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  {
    [[maybe_unused]] const worker_stacks small;
    start(context);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

unsigned work_crew::affinity_processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return 0;
}
