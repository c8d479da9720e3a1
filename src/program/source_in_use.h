// The run's source for as long as it is in use: owned here and set as
// run_state().source, which is cleared again when this ends.
#pragma once

#include <memory>

#include "disc/source/disc_source.h"

class source_in_use {
public:
  explicit source_in_use(std::unique_ptr<disc_source> source);
  ~source_in_use();
  source_in_use(const source_in_use&) = delete;
  source_in_use& operator=(const source_in_use&) = delete;

private:
  std::unique_ptr<disc_source> source_;
};
