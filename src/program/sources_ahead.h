// The sources of a run opened on the worker crew ahead of their turn, with
// the blocks that their files' reads will need decoded (a CHD's hunks),
// while the run works on the sources before; each is handed back in its
// turn, just as opening it then would have found it.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "disc/source/disc_source.h"
#include "platform/work_crew.h"
#include "program/learnt_reads.h"
#include "program/plan.h"

// What opening a source found.
struct opened_source {
  source_outcome outcome = source_outcome::not_disc;
  std::unique_ptr<disc_source> disc;  // when opened
  reason why;                         // otherwise
  source_facts facts;
};

// Opens the planned source now: the disc of an archive, or the source whole.
opened_source open_planned(const planned_source& source);

class sources_ahead {
public:
  // Nothing is done ahead with a crew nullptr or without workers. plan and
  // crew outlive this.
  sources_ahead(const std::vector<planned_source>& plan, work_crew* crew);
  // Waits for the sources still in hand.
  ~sources_ahead();
  sources_ahead(const sources_ahead&) = delete;
  sources_ahead& operator=(const sources_ahead&) = delete;

  // The source index of the plan, opened ahead or else now; asked for in
  // the plan's order. Hands the image files after it over to the crew, a
  // fixed number in flight, once the reads of a source are learnt.
  opened_source open(size_t index);

  // disc, as the run is to read it: its reads learnt for the sources after.
  std::unique_ptr<disc_source> in_use(std::unique_ptr<disc_source> disc);

private:
  struct slot;

  void hand_after(size_t index);
  static void open_ahead(void* context);

  const std::vector<planned_source>& plan_;
  work_crew* crew_;
  size_t most_ = 0;  // sources in flight at most; 0: none opened ahead
  size_t next_ = 0;  // the first source not yet considered for handing over
  std::deque<std::unique_ptr<slot>> in_hand_;
  learnt_reads reads_;
};
