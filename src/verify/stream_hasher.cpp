/*
 * Keeps the running size, CRC-32, MD5 and SHA-1 of a stream that arrives in chunks, and offers a
 * plain SHA-1 hasher beside it. hand() first settles the chunk before, then points three tasks at
 * the new bytes and starts them on the crew or runs them at once; settle() waits for those handed
 * out, and finish() reads the totals and starts over. The tasks share one state object, each
 * updating its own hash.
 */
#include "verify/stream_hasher.h"

#ifdef TESK_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif
#ifdef TESK_NETTLE
#include <nettle/md5.h>
#include <nettle/sha1.h>
#endif

#include <climits>

namespace {

uint32_t crc32_more(uint32_t crc, const uint8_t* data, size_t length) {
#ifdef TESK_LIBDEFLATE
  return libdeflate_crc32(crc, data, length);
#else
  while (length > 0) {
    // zlib counts in uInt, so a longer chunk goes in pieces: with a 32-bit uInt, 5 GiB takes a
    // piece of 4294967295 bytes and then the remaining 1073741825.
    const uInt piece = length > UINT_MAX ? UINT_MAX : static_cast<uInt>(length);
    crc = static_cast<uint32_t>(crc32(crc, data, piece));
    data += piece;
    length -= piece;
  }
  return crc;
#endif
}

#ifdef TESK_NETTLE
using md5_state = md5_ctx;
using sha1_state = sha1_ctx;
void md5_more(md5_state* ctx, size_t length, const uint8_t* data) { md5_update(ctx, length, data); }
void sha1_more(sha1_state* ctx, size_t length, const uint8_t* data) {
  sha1_update(ctx, length, data);
}
#else
// Without nettle the digests are never asked for (digest_source says so).
struct md5_state {};
struct sha1_state {};
void md5_more(md5_state*, size_t, const uint8_t*) {}
void sha1_more(sha1_state*, size_t, const uint8_t*) {}
#endif

}  // namespace

struct stream_hasher::state {
  work_crew* crew = nullptr;
  const uint8_t* data = nullptr;
  size_t length = 0;
  uint64_t size = 0;
  uint32_t crc = 0;
  md5_state md5;
  sha1_state sha1;
  crew_task crc_task, sha1_task, md5_task;
  bool md5_here = true;
  bool handed = false;

  void restart() {
    size = 0;
    crc = 0;
#ifdef TESK_NETTLE
    md5_init(&md5);
    sha1_init(&sha1);
#endif
  }

  static void run_crc(void* context) {
    auto* s = static_cast<state*>(context);
    s->crc = crc32_more(s->crc, s->data, s->length);
  }
  // The hash whose state is the member hash, continued over the chunk.
  template <auto hash, auto more>
  static void run_hash(void* context) {
    auto* s = static_cast<state*>(context);
    more(&(s->*hash), s->length, s->data);
  }
};

stream_hasher::stream_hasher(work_crew* crew, bool md5_here) : s_(std::make_unique<state>()) {
  s_->crew = crew;
  // Without a crew MD5 must run in the caller, since hand() would otherwise start it nowhere.
  s_->md5_here = md5_here || crew == nullptr;
  s_->restart();
}

// Tasks on the crew point into the state, so it may not be freed before they end.
stream_hasher::~stream_hasher() { settle(); }

void stream_hasher::hand(const uint8_t* data, size_t length) {
  // The tasks and the running hashes are reused, so the chunk before has to be done before they
  // are overwritten.
  settle();
  state& s = *s_;
  s.data = data;
  s.length = length;
  s.size += length;
  // SHA-1 and CRC-32 on the crew; MD5, the slowest, here meanwhile where
  // asked: a thread that only reads is then never left waiting for a worker
  // that a busy host has not yet run.
  s.sha1_task = crew_task{state::run_hash<&state::sha1, sha1_more>, &s};
  s.crc_task = crew_task{state::run_crc, &s};
  s.md5_task = crew_task{state::run_hash<&state::md5, md5_more>, &s};
  if (s.crew == nullptr) {
    s.sha1_task.run(&s);
    s.crc_task.run(&s);
  } else {
    s.crew->hand(&s.sha1_task);
    s.crew->hand(&s.crc_task);
    if (!s.md5_here) s.crew->hand(&s.md5_task);
  }
  if (s.md5_here) s.md5_task.run(&s);
  s.handed = s.crew != nullptr;
}

void stream_hasher::settle() {
  state& s = *s_;
  // Makes a second call return at once; each handed task is waited for just once.
  if (!s.handed) return;
  if (!s.md5_here) s.crew->wait(&s.md5_task);
  s.crew->wait(&s.sha1_task);
  s.crew->wait(&s.crc_task);
  s.handed = false;
}

void stream_hasher::finish(stream_digest* out) {
  settle();
  state& s = *s_;
  out->size = s.size;
  out->crc32 = s.crc;
#ifdef TESK_NETTLE
  md5_digest(&s.md5, MD5_DIGEST_SIZE, out->md5.data());
  sha1_digest(&s.sha1, SHA1_DIGEST_SIZE, out->sha1.data());
#endif
  // Size and CRC-32 go back to 0 here, ready for the next stream.
  s.restart();
}

struct sha1_hasher::state {
  sha1_state ctx;
};

sha1_hasher::sha1_hasher() : s_(std::make_unique<state>()) {
#ifdef TESK_NETTLE
  sha1_init(&s_->ctx);
#endif
}

sha1_hasher::~sha1_hasher() = default;

void sha1_hasher::add(const uint8_t* data, size_t length) { sha1_more(&s_->ctx, length, data); }

std::array<uint8_t, 20> sha1_hasher::finish() {
  std::array<uint8_t, 20> out{};
#ifdef TESK_NETTLE
  sha1_digest(&s_->ctx, SHA1_DIGEST_SIZE, out.data());
#endif
  return out;
}
