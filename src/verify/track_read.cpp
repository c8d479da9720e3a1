#include <algorithm>
#include <cstring>
#include <new>

#include "common/run_context.h"
#include "disc/sectors/cd_parity.h"
#include "disc/sectors/sector_check.h"
#include "verify/stream_hasher.h"
#include "verify/track_feed.h"

namespace {

constexpr uint32_t kRaw = 2352;
// Bytes read and hashed at a time: whole raw sectors, a few megabytes.
constexpr size_t kChunk = size_t{kRaw} * 1792;
// Threads of their own for the hashes of a feed that keeps the crew busy:
// MD5, SHA-1, CRC-32 and the sectors' check, each on one.
constexpr unsigned kHashThreads = 4;

// The EDC of every data sector of a chunk, checked on a copy so that the
// hashes read the chunk as it is meanwhile.
struct edc_scan {
  const uint8_t* data = nullptr;
  size_t length = 0;
  uint64_t first_sector = 0;
  std::vector<reason> failed, repaired;
  crew_task task;
  bool handed = false;

  static void run(void* context) {
    auto* scan = static_cast<edc_scan*>(context);
    uint8_t sector[kRaw];
    for (size_t at = 0; at + kRaw <= scan->length; at += kRaw) {
      const uint8_t* stored = scan->data + at;
      const int mode = stored[15];
      // Sectors without a sync and a data mode (an empty pregap) carry nothing to check.
      if (std::memcmp(stored, kCdSync, sizeof kCdSync) != 0 || (mode != 1 && mode != 2)) continue;
      std::memcpy(sector, stored, kRaw);
      if (cd_check_edc(sector, mode) != sector_verdict::damaged) continue;
      const uint32_t number = static_cast<uint32_t>(scan->first_sector + at / kRaw);
      try {
        if (cd_check_sector(sector, mode) == sector_verdict::repaired) {
          scan->repaired.emplace_back(reason_id::sector_repaired, number);
        } else {
          scan->failed.emplace_back(reason_id::sector_edc_failed, number);
        }
      } catch (const std::bad_alloc&) {
      }
    }
  }
};

// Tells the progress line how far the read has come.
void tell_progress(const read_steps& steps, uint64_t done, uint64_t total) {
  output_aside* line = run_state().aside;
  if (line == nullptr) return;
  const unsigned percent = total == 0 ? 100 : static_cast<unsigned>(done * 100 / total);
  line->show_tracks(steps.track, steps.tracks, percent);
}

}  // namespace

bool digest_track(track_feed& feed, work_crew* crew, const read_steps& steps, uint64_t first_sector,
                  track_digest* track, source_digests* out, reason* why) {
  const bool check = !track->audio && track->sector_size == kRaw;
  const uint64_t total = feed.size();
  std::vector<uint8_t> buffers[2];
  edc_scan scans[2];
  buffers[0].resize(static_cast<size_t>(std::min<uint64_t>(kChunk, total)));
  buffers[1].resize(buffers[0].size());
  // MD5 in this thread where it only reads. A feed that keeps the crew busy
  // itself (a CHD's decoding) leaves the hashes and the sectors' check to
  // threads of their own, which the crew's queue of its work would hold back.
  std::unique_ptr<work_crew> own;
  if (crew != nullptr && !feed.reads_anywhere()) {
    own = std::make_unique<work_crew>(kHashThreads);
    crew = own.get();
  }
  stream_hasher hasher(crew, feed.reads_anywhere());
  const auto take = [out](edc_scan& scan) {
    for (reason& r : scan.failed) out->carried_failures.push_back(std::move(r));
    for (reason& r : scan.repaired) out->repairs.push_back(std::move(r));
    scan.failed.clear();
    scan.repaired.clear();
  };
  const auto end_scan = [&](edc_scan& scan) {
    if (!scan.handed) return;
    crew->wait(&scan.task);
    scan.handed = false;
    take(scan);
  };
  // The next chunk is read on the crew while this one's MD5 is taken, where
  // the feed may be read from any thread.
  struct read_job {
    track_feed* feed = nullptr;
    uint8_t* out = nullptr;
    size_t length = 0;
    reason why;
    bool read = false;
    crew_task task;
    static void run(void* context) {
      auto* job = static_cast<read_job*>(context);
      job->read = job->feed->next(job->out, job->length, &job->why);
    }
  } job;
  job.feed = &feed;
  const bool ahead = crew != nullptr && feed.reads_anywhere();
  const auto start_read = [&](int into, uint64_t from) {
    job.out = buffers[into].data();
    job.length = static_cast<size_t>(std::min<uint64_t>(kChunk, total - from));
    job.task = crew_task{read_job::run, &job};
    if (ahead) {
      crew->hand(&job.task);
    } else {
      read_job::run(&job);
    }
  };
  const auto end_read = [&]() {
    if (ahead) crew->wait(&job.task);
    if (!job.read) *why = job.why;
    return job.read;
  };
  bool whole = true;
  uint64_t done = 0;
  int cur = 0;
  if (total > 0) start_read(cur, 0);
  for (; done < total; cur ^= 1) {
    if (!end_read()) {
      whole = false;
      break;
    }
    uint8_t* chunk = buffers[cur].data();
    const size_t length = job.length;
    // The other buffer free again: its hashes and its sectors' check done.
    hasher.settle();
    end_scan(scans[cur ^ 1]);
    if (done + length < total) start_read(cur ^ 1, done + length);
    if (check) {
      edc_scan& scan = scans[cur];
      scan.data = chunk;
      scan.length = length;
      scan.first_sector = first_sector + done / kRaw;
      if (crew != nullptr) {
        scan.task = crew_task{edc_scan::run, &scan};
        crew->hand(&scan.task);
        scan.handed = true;
      } else {
        edc_scan::run(&scan);
        take(scan);
      }
    }
    hasher.hand(chunk, length);
    done += length;
    tell_progress(steps, done, total);
  }
  if (!whole && ahead) crew->wait(&job.task);
  hasher.finish(&track->digest);
  // The older chunk's sectors first, so that they are told in order.
  end_scan(scans[cur]);
  end_scan(scans[cur ^ 1]);
  return whole;
}
