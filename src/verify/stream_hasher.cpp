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
    const uInt piece = length > UINT_MAX ? UINT_MAX : static_cast<uInt>(length);
    crc = static_cast<uint32_t>(crc32(crc, data, piece));
    data += piece;
    length -= piece;
  }
  return crc;
#endif
}

}  // namespace

struct stream_hasher::state {
  work_crew* crew = nullptr;
  const uint8_t* data = nullptr;
  size_t length = 0;
  uint64_t size = 0;
  uint32_t crc = 0;
#ifdef TESK_NETTLE
  md5_ctx md5;
  sha1_ctx sha1;
#endif
  crew_task crc_task, sha1_task;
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
  static void run_md5(void* context) {
#ifdef TESK_NETTLE
    auto* s = static_cast<state*>(context);
    md5_update(&s->md5, s->length, s->data);
#else
    (void)context;
#endif
  }
  static void run_sha1(void* context) {
#ifdef TESK_NETTLE
    auto* s = static_cast<state*>(context);
    sha1_update(&s->sha1, s->length, s->data);
#else
    (void)context;
#endif
  }
};

stream_hasher::stream_hasher(work_crew* crew) : s_(std::make_unique<state>()) {
  s_->crew = crew;
  s_->restart();
}

stream_hasher::~stream_hasher() { settle(); }

void stream_hasher::hand(const uint8_t* data, size_t length) {
  settle();
  state& s = *s_;
  s.data = data;
  s.length = length;
  s.size += length;
  // SHA-1 and CRC-32 on the crew; MD5, the slowest, here meanwhile: this
  // thread is then never left waiting for a worker that a busy host has not
  // yet run.
  s.sha1_task = crew_task{state::run_sha1, &s};
  s.crc_task = crew_task{state::run_crc, &s};
  if (s.crew != nullptr) {
    s.crew->hand(&s.sha1_task);
    s.crew->hand(&s.crc_task);
  } else {
    state::run_sha1(&s);
    state::run_crc(&s);
  }
  state::run_md5(&s);
  s.handed = s.crew != nullptr;
}

void stream_hasher::settle() {
  state& s = *s_;
  if (!s.handed) return;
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
  s.restart();
}

struct sha1_hasher::state {
#ifdef TESK_NETTLE
  sha1_ctx ctx;
#endif
};

sha1_hasher::sha1_hasher() : s_(std::make_unique<state>()) {
#ifdef TESK_NETTLE
  sha1_init(&s_->ctx);
#endif
}

sha1_hasher::~sha1_hasher() = default;

void sha1_hasher::add(const uint8_t* data, size_t length) {
#ifdef TESK_NETTLE
  sha1_update(&s_->ctx, length, data);
#else
  (void)data;
  (void)length;
#endif
}

std::array<uint8_t, 20> sha1_hasher::finish() {
  std::array<uint8_t, 20> out{};
#ifdef TESK_NETTLE
  sha1_digest(&s_->ctx, SHA1_DIGEST_SIZE, out.data());
#endif
  return out;
}
