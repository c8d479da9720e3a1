#include "disc/filters/chd/chd_codecs.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "common/byte_order.h"
#include "disc/filters/chd/chd_bits.h"
#include "disc/filters/chd/chd_header.h"
#include "disc/filters/chd/chd_inflate.h"
#include "disc/sectors/cd_parity.h"
#ifdef TESK_CHD_LZMA
#include <lzma.h>
#endif
#ifdef TESK_CHD_FLAC
#include "disc/filters/chd/chd_flac.h"
#endif
#ifdef TESK_CHD_ZSTD
#include <zstd.h>
#endif

namespace {

constexpr uint32_t kCdlz = chd_tag("cdlz");
constexpr uint32_t kCdzl = chd_tag("cdzl");
constexpr uint32_t kCdfl = chd_tag("cdfl");
constexpr uint32_t kCdzs = chd_tag("cdzs");
constexpr uint32_t kZlib = chd_tag("zlib");
constexpr uint32_t kLzma = chd_tag("lzma");
constexpr uint32_t kZstd = chd_tag("zstd");
constexpr uint32_t kHuff = chd_tag("huff");
constexpr uint32_t kFlac = chd_tag("flac");
constexpr uint32_t kAvhu = chd_tag("avhu");
constexpr uint32_t kSubcode = kChdFrame - kChdFrameData;

}  // namespace

const char* chd_codec_names() {
  return
#ifdef TESK_CHD_LZMA
      "cdlz "
#endif
      "cdzl"
#ifdef TESK_CHD_FLAC
      " cdfl"
#endif
#ifdef TESK_CHD_ZSTD
      " cdzs"
#endif
      ;
}

bool chd_codec_of_chdman(uint32_t tag) {
  for (uint32_t known : {kCdlz, kCdzl, kCdfl, kCdzs, kZlib, kLzma, kZstd, kHuff, kFlac, kAvhu}) {
    if (tag == known) return true;
  }
  return false;
}

bool chd_codec_known(uint32_t tag) {
  switch (tag) {
    case kCdzl:
    case kZlib:
    case kHuff:
      return true;
#ifdef TESK_CHD_LZMA
    case kCdlz:
    case kLzma:
      return true;
#endif
#ifdef TESK_CHD_FLAC
    case kCdfl:
    case kFlac:
      return true;
#endif
#ifdef TESK_CHD_ZSTD
    case kCdzs:
    case kZstd:
      return true;
#endif
    default:
      return false;
  }
}

struct chd_decoder::state {
  uint32_t hunk_bytes = 0;
  uint32_t frames = 0;
  std::vector<uint8_t> base;  // frames * 2352
  std::vector<uint8_t> sub;   // frames * 96
  chd_inflater inflater;
  chd_huffman<6> small_code;  // of the huff codec's code lengths
  chd_huffman<16> byte_code;  // of its bytes
#ifdef TESK_CHD_LZMA
  lzma_stream lz = LZMA_STREAM_INIT;
#endif
#ifdef TESK_CHD_FLAC
  chd_flac flac;
#endif
#ifdef TESK_CHD_ZSTD
  ZSTD_DCtx* zstd = nullptr;
#endif

  ~state() {
#ifdef TESK_CHD_LZMA
    lzma_end(&lz);
#endif
#ifdef TESK_CHD_ZSTD
    ZSTD_freeDCtx(zstd);
#endif
  }

  // A raw deflate stream that must decode to exactly size bytes.
  bool inflate_exact(const uint8_t* in, size_t length, uint8_t* out, size_t size) {
    return inflater.exact(in, length, out, size);
  }

#ifdef TESK_CHD_LZMA
  // A bare LZMA stream (lc 3, lp 0, pb 2) of exactly size bytes.
  bool lzma_exact(const uint8_t* in, size_t length, uint8_t* out, size_t size) {
    lzma_options_lzma options{};
    options.dict_size = static_cast<uint32_t>(size < 4096 ? 4096 : size);
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    options.ext_size_low = static_cast<uint32_t>(size);
    const lzma_filter chain[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_raw_decoder(&lz, chain) != LZMA_OK) return false;
    lz.next_in = in;
    lz.avail_in = length;
    lz.next_out = out;
    lz.avail_out = size;
    return lzma_code(&lz, LZMA_FINISH) == LZMA_STREAM_END && lz.total_out == size &&
           lz.avail_in == 0;
  }
#endif

#ifdef TESK_CHD_ZSTD
  bool zstd_exact(const uint8_t* in, size_t length, uint8_t* out, size_t size) {
    if (zstd == nullptr) zstd = ZSTD_createDCtx();
    if (zstd == nullptr) return false;
    const size_t got = ZSTD_decompressDCtx(zstd, out, size, in, length);
    return !ZSTD_isError(got) && got == size;
  }
#endif

  // One stream compressed with the generic codec tag (zlib, lzma or zstd).
  bool stream(uint32_t tag, const uint8_t* in, size_t length, uint8_t* out, size_t size) {
    switch (tag) {
#ifdef TESK_CHD_LZMA
      case kLzma:
        return lzma_exact(in, length, out, size);
#endif
#ifdef TESK_CHD_ZSTD
      case kZstd:
        return zstd_exact(in, length, out, size);
#endif
      default:
        return inflate_exact(in, length, out, size);
    }
  }

  // huff: the code of the 256 byte values, then every byte of the hunk in it.
  // The code's lengths come coded themselves, in a small code of 24 symbols
  // whose own lengths lead the stream.
  bool huffman(const uint8_t* block, size_t length, uint8_t* out) {
    chd_bit_reader bits(block, length);
    uint8_t small_lengths[24] = {};
    small_lengths[0] = static_cast<uint8_t>(bits.read(3));
    const int start = static_cast<int>(bits.read(3)) + 1;
    // Lengths of 3 bits from start on; a 7 ends them (the rest are unused).
    for (int i = start, v = 0; i < 24 && v != 7; ++i) {
      v = static_cast<int>(bits.read(3));
      small_lengths[i] = static_cast<uint8_t>(v == 7 ? 0 : v);
    }
    if (!small_code.assign(small_lengths, 24)) return false;
    // Symbol 0 repeats the last length, 3 bits giving 2 to 8 more times and
    // 7 (9 times) adding 8 bits more; symbol n is a length of n - 1.
    uint8_t lengths[256];
    for (int code = 0, last = 0; code < 256;) {
      const int v = small_code.decode(bits);
      if (v < 0) return false;
      if (v != 0) {
        lengths[code++] = static_cast<uint8_t>(last = v - 1);
        continue;
      }
      int run = static_cast<int>(bits.read(3)) + 2;
      if (run == 9) run += static_cast<int>(bits.read(8));
      for (; run != 0 && code < 256; --run) lengths[code++] = static_cast<uint8_t>(last);
    }
    if (bits.overrun() || !byte_code.assign(lengths, 256)) return false;
    for (uint32_t i = 0; i < hunk_bytes; ++i) {
      const int v = byte_code.decode(bits);
      if (v < 0) return false;
      out[i] = static_cast<uint8_t>(v);
    }
    return !bits.overrun();
  }

  // Frames back together from the base and subcode parts.
  void interleave(uint8_t* out) const {
    for (uint32_t f = 0; f < frames; ++f) {
      std::memcpy(out + size_t{f} * kChdFrame, &base[size_t{f} * kChdFrameData], kChdFrameData);
      std::memcpy(out + size_t{f} * kChdFrame + kChdFrameData, &sub[size_t{f} * kSubcode],
                  kSubcode);
    }
  }

  // cdlz, cdzl and cdzs: an ECC bitmap, the base stream's length, the base
  // stream, the subcode stream.
  bool cd_container(uint32_t tag, const uint8_t* block, size_t length, uint8_t* out) {
    const size_t ecc_bytes = (frames + 7) / 8;
    const size_t length_bytes = hunk_bytes < 65536 ? 2 : 3;
    const size_t head = ecc_bytes + length_bytes;
    if (length < head) return false;
    const size_t base_length =
        static_cast<size_t>(be_bytes(block + ecc_bytes, static_cast<int>(length_bytes)));
    if (base_length > length - head) return false;
    // The base data as the codec says; the subcode deflated, or with zstd for cdzs.
    const uint32_t base_codec = tag == kCdlz ? kLzma : tag == kCdzs ? kZstd : kZlib;
    const uint32_t sub_codec = tag == kCdzs ? kZstd : kZlib;
    if (!stream(base_codec, block + head, base_length, base.data(), base.size()) ||
        !stream(sub_codec, block + head + base_length, length - head - base_length, sub.data(),
                sub.size()))
      return false;
    interleave(out);
    for (uint32_t f = 0; f < frames; ++f) {
      if ((block[f / 8] >> (f % 8) & 1) != 0) cd_restore_parity(out + size_t{f} * kChdFrame);
    }
    return true;
  }

#ifdef TESK_CHD_FLAC
  // The encoder's block size: the samples halved until they fit limit.
  static uint32_t flac_block(uint32_t samples, uint32_t limit) {
    while (samples > limit) samples /= 2;
    return samples;
  }

  // cdfl: FLAC frames of the base part, then a deflate stream of the subcode.
  bool cd_flac(const uint8_t* block, size_t length, uint8_t* out) {
    size_t used = 0;
    const uint32_t samples = frames * (kChdFrameData / 4);
    if (!flac.decode(block, length, samples, flac_block(samples, 2352), base.data(), &used))
      return false;
    if (!inflate_exact(block + used, length - used, sub.data(), sub.size())) return false;
    interleave(out);
    return true;
  }

  // flac: a byte telling the samples' byte order ('L' low byte first, 'B'
  // high byte first), then FLAC frames of the whole hunk.
  bool generic_flac(const uint8_t* block, size_t length, uint8_t* out) {
    if (length < 1 || (block[0] != 'L' && block[0] != 'B')) return false;
    const uint32_t samples = hunk_bytes / 4;
    size_t used = 0;
    if (!flac.decode(block + 1, length - 1, samples, flac_block(samples, 2048), out, &used))
      return false;
    if (block[0] == 'L') {
      for (size_t i = 0; i + 1 < size_t{samples} * 4; i += 2) std::swap(out[i], out[i + 1]);
    }
    return true;
  }
#endif
};

chd_decoder::chd_decoder(std::unique_ptr<state> s) : s_(std::move(s)) {}
chd_decoder::~chd_decoder() = default;

std::unique_ptr<chd_decoder> chd_decoder::make(uint32_t hunk_bytes) {
  try {
    auto s = std::make_unique<state>();
    s->hunk_bytes = hunk_bytes;
    s->frames = hunk_bytes / kChdFrame;
    s->base.resize(size_t{s->frames} * kChdFrameData);
    s->sub.resize(size_t{s->frames} * kSubcode);
    if (!s->inflater.ready()) return nullptr;
    return std::unique_ptr<chd_decoder>(new chd_decoder(std::move(s)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool chd_decoder::decode(uint32_t tag, const uint8_t* block, size_t length, uint8_t* out,
                         reason_id* why) {
  state& s = *s_;
  bool ok = false;
  switch (tag) {
    case kCdzl:
#ifdef TESK_CHD_LZMA
    case kCdlz:
#endif
#ifdef TESK_CHD_ZSTD
    case kCdzs:
#endif
      ok = s.cd_container(tag, block, length, out);
      break;
#ifdef TESK_CHD_FLAC
    case kCdfl:
      ok = s.cd_flac(block, length, out);
      break;
    case kFlac:
      ok = s.generic_flac(block, length, out);
      break;
#endif
    case kZlib:
#ifdef TESK_CHD_LZMA
    case kLzma:
#endif
#ifdef TESK_CHD_ZSTD
    case kZstd:
#endif
      ok = s.stream(tag, block, length, out, s.hunk_bytes);
      break;
    case kHuff:
      ok = s.huffman(block, length, out);
      break;
    default:
      *why = reason_id::codec_not_built;
      return false;
  }
  if (!ok) *why = reason_id::compressed_data_damaged;
  return ok;
}
