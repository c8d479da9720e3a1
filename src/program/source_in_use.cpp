/*
 * Publishes the owned source in the run's state and withdraws it before the source is destroyed.
 */
#include "program/source_in_use.h"

#include "common/run_context.h"

source_in_use::source_in_use(std::unique_ptr<disc_source> source) : source_(std::move(source)) {
  // Taken from source_, as the parameter is null after the move.
  run_state().source = source_.get();
}

source_in_use::~source_in_use() { run_state().source = nullptr; }
