// The stretches of game files that a run's sources were read at, learnt as
// the jobs read them, so that the sources after can have them made ready
// ahead (disc_source::read_ahead).
#pragma once

#include <memory>
#include <vector>

#include "disc/source/disc_source.h"

class learnt_reads {
public:
  // The stretch read: joined to one of the same file that it overlaps or
  // touches, else added (while fewer than a fixed number are held).
  void note(const char* name, uint64_t offset, uint64_t length);
  // In the order first read.
  const std::vector<file_stretch>& stretches() const { return stretches_; }

private:
  std::vector<file_stretch> stretches_;
};

// source as it is, with what its files are read at noted in *reads.
// Lookups, reads and their outcomes are source's own. Out of memory, source
// itself, noting nothing.
std::unique_ptr<disc_source> noting_reads(std::unique_ptr<disc_source> source, learnt_reads* reads);
