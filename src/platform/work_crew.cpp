#include "platform/work_crew.h"

#include <algorithm>
#include <deque>
#include <new>

// libstdc++ built for a host without a thread library (MinGW-w64's win32
// variant) has no std::thread: the crew then has no workers.
#if !defined(__GLIBCXX__) || defined(_GLIBCXX_HAS_GTHREADS)
#define TESK_CREW_THREADS 1
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#endif

#ifdef TESK_CREW_THREADS
struct work_crew::state {
  std::mutex lock;
  std::condition_variable arrived;  // a task was queued, or the crew ends
  std::condition_variable ran;      // a task has run
  std::deque<crew_task*> tasks;
  bool ending = false;
  std::vector<std::thread> threads;
  unsigned wanted = 0;  // threads to start

  // Starts the threads wanted, fewer when the system refuses more.
  static void start(void* context) {
    state* s = static_cast<state*>(context);
    for (unsigned i = 0; i < s->wanted; ++i) {
      try {
        s->threads.emplace_back([s] { s->work(); });
      } catch (const std::exception&) {
        break;  // the threads started so far do the work
      }
    }
  }

  // A worker: takes the oldest task until the crew ends and none is left.
  void work() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      arrived.wait(held, [this] { return ending || !tasks.empty(); });
      if (tasks.empty()) return;
      crew_task* task = tasks.front();
      tasks.pop_front();
      held.unlock();
      task->run(task->context);
      held.lock();
      task->done = true;
      ran.notify_all();
    }
  }
};

work_crew::work_crew(unsigned workers) : state_(new (std::nothrow) state) {
  if (!state_) return;
  state_->wanted = workers;
  start_unsignalled(state::start, state_.get());
}

work_crew::~work_crew() {
  if (!state_) return;
  {
    std::lock_guard<std::mutex> held(state_->lock);
    state_->ending = true;
  }
  state_->arrived.notify_all();
  for (std::thread& thread : state_->threads) thread.join();
}

unsigned work_crew::workers() const {
  return state_ ? static_cast<unsigned>(state_->threads.size()) : 0;
}

void work_crew::hand(crew_task* task) {
  task->queued = false;
  task->done = false;
  if (!state_ || state_->threads.empty()) return;  // it runs when waited for
  try {
    std::lock_guard<std::mutex> held(state_->lock);
    state_->tasks.push_back(task);
    task->queued = true;
  } catch (const std::bad_alloc&) {
    return;  // it runs when waited for
  }
  state_->arrived.notify_one();
}

void work_crew::wait(crew_task* task) {
  if (!task->queued && task->done) return;  // run here when waited for before
  if (task->queued) {
    std::unique_lock<std::mutex> held(state_->lock);
    const auto waiting = std::find(state_->tasks.begin(), state_->tasks.end(), task);
    if (waiting == state_->tasks.end()) {
      // A worker has it: meanwhile this thread takes the oldest tasks queued.
      while (!task->done) {
        if (state_->tasks.empty()) {
          state_->ran.wait(held);
          continue;
        }
        crew_task* other = state_->tasks.front();
        state_->tasks.pop_front();
        held.unlock();
        other->run(other->context);
        held.lock();
        other->done = true;
        state_->ran.notify_all();
      }
      return;
    }
    // Not taken yet: it runs here rather than waiting for a worker.
    state_->tasks.erase(waiting);
    task->queued = false;
  }
  task->run(task->context);
  task->done = true;
}

unsigned work_crew::spare_processors(unsigned limit) {
  // Elsewhere all the host's.
  unsigned processors = affinity_processors();
  if (processors == 0) processors = std::thread::hardware_concurrency();
  return processors <= 1 ? 0 : std::min(processors - 1, limit);
}
#else
struct work_crew::state {};

work_crew::work_crew(unsigned) {}
work_crew::~work_crew() = default;
unsigned work_crew::workers() const { return 0; }
void work_crew::hand(crew_task* task) {
  task->queued = false;
  task->done = false;
}

void work_crew::wait(crew_task* task) {
  if (task->done) return;
  task->run(task->context);
  task->done = true;
}

unsigned work_crew::spare_processors(unsigned) { return 0; }
#endif
