// A few worker threads that run tasks handed to them, first come first
// served, each task waited for by whoever handed it over. A task that no
// worker has taken yet when it is waited for runs in the waiting thread, so a
// crew without threads (where the host has none) runs every task there.
#pragma once

#include <cstddef>
#include <memory>

struct crew_task {
  void (*run)(void* context) = nullptr;
  void* context = nullptr;
  // Set by the crew: queued for a worker; run (under the crew's lock while
  // queued).
  bool queued = false;
  bool done = false;
};

class work_crew {
public:
  // Starts up to workers threads, fewer when the system refuses more.
  explicit work_crew(unsigned workers);
  // Runs what is still queued, then ends the threads.
  ~work_crew();
  work_crew(const work_crew&) = delete;
  work_crew& operator=(const work_crew&) = delete;

  // The threads started.
  unsigned workers() const;
  // Queues task, which must stay in place until it has been waited for.
  void hand(crew_task* task);
  // Returns once task has run; at once when it was waited for before.
  void wait(crew_task* task);

  // Threads worth starting beside the one that hands the tasks over: one
  // less than the host's processors, at most limit.
  static unsigned spare_processors(unsigned limit);

private:
  struct state;

  // Per host (posix/, windows/, web/). Runs start, which starts the threads, so
  // that they begin with every signal blocked where the host has signals: a
  // signal sent to the process (an interrupt) is then handled by the thread
  // that writes the files and cleans up after them. Where the host gives a
  // thread a stack the size of the main thread's, theirs are smaller (a
  // quarter of a megabyte): the stacks are address space reserved for each
  // worker.
  static void start_unsignalled(void (*start)(void* context), void* context);
  // The processors this process may run on where the host keeps a mask of
  // them (Linux: taskset, a container's CPU set); 0 where it keeps none.
  static unsigned affinity_processors();

  std::unique_ptr<state> state_;
};
