/*
 * Decodes bare FLAC frames by putting a made-up stream header in front of them, so that libFLAC
 * sees an ordinary stream. The callbacks share one state struct on the stack of decode: input is
 * served from the header and then the block, and samples go straight to the output as 16-bit
 * pairs. Decoding stops at the expected sample count, and the decoder's position then tells how
 * many bytes of the block the frames took.
 */
#include "disc/filters/chd/chd_flac.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>

#include "disc/filters/chd/chd_header.h"

namespace {

constexpr size_t kStreamHeader = 42;  // "fLaC" and one STREAMINFO block
struct stream {
  uint8_t head[kStreamHeader];
  const uint8_t* block;
  size_t length;
  size_t served = 0;  // of head and block together
  uint8_t* out;
  size_t samples = 0;  // stereo sample pairs written
  size_t expected;
  bool failed = false;
};

FLAC__StreamDecoderReadStatus on_read(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                      size_t* bytes, void* data) {
  stream& s = *static_cast<stream*>(data);
  const size_t total = kStreamHeader + s.length;
  size_t n = std::min(*bytes, total - s.served);
  if (n == 0) {
    *bytes = 0;
    return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }
  size_t put = 0;
  if (s.served < kStreamHeader) {
    const size_t from_head = std::min(n, kStreamHeader - s.served);
    std::memcpy(buffer, s.head + s.served, from_head);
    put = from_head;
  }
  // A read may span both parts: with 40 bytes served and 100 wanted, 2 come from the header and 98
  // from the block's start.
  if (put < n) std::memcpy(buffer + put, s.block + (s.served + put - kStreamHeader), n - put);
  s.served += n;
  *bytes = n;
  return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// libFLAC needs this to work out the decode position, from which decode derives *used.
FLAC__StreamDecoderTellStatus on_tell(const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                      void* data) {
  *offset = static_cast<const stream*>(data)->served;
  return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderWriteStatus on_write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const buffer[], void* data) {
  stream& s = *static_cast<stream*>(data);
  const uint32_t count = frame->header.blocksize;
  // The count check keeps writes inside the output, which has room for expected pairs of 4 bytes
  // each.
  if (frame->header.channels != 2 || frame->header.bits_per_sample != 16 ||
      count > s.expected - s.samples) {
    s.failed = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  uint8_t* p = s.out + s.samples * 4;
  for (uint32_t i = 0; i < count; ++i) {
    for (int ch = 0; ch < 2; ++ch) {
      // High byte first, whatever the host's order: a sample of -2 is written as FF FE.
      const uint32_t v = static_cast<uint32_t>(buffer[ch][i]);
      *p++ = static_cast<uint8_t>(v >> 8);
      *p++ = static_cast<uint8_t>(v);
    }
  }
  s.samples += count;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC can report an error here and still return success from its process calls, so the flag is
// checked beside their results.
void on_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  static_cast<stream*>(data)->failed = true;
}

}  // namespace

chd_flac::~chd_flac() {
  if (decoder_ != nullptr) FLAC__stream_decoder_delete(static_cast<FLAC__StreamDecoder*>(decoder_));
}

bool chd_flac::decode(const uint8_t* block, size_t length, uint32_t samples, uint32_t block_size,
                      uint8_t* out, size_t* used) {
  // Created at first use and kept for later blocks.
  if (decoder_ == nullptr) decoder_ = FLAC__stream_decoder_new();
  auto* decoder = static_cast<FLAC__StreamDecoder*>(decoder_);
  if (decoder == nullptr) return false;
  stream s{};
  s.block = block;
  s.length = length;
  s.out = out;
  s.expected = samples;
  // A stream header for 44100 Hz, 2 channels, 16 bits, of unknown length.
  static constexpr uint8_t kInfo[] = {0x66, 0x4C, 0x61, 0x43, 0x80, 0x00, 0x00, 0x22};
  std::memset(s.head, 0, sizeof s.head);
  std::memcpy(s.head, kInfo, sizeof kInfo);
  // The smallest and largest block size fields, both set to the same value, high byte first: 2352
  // is stored as 09 30.
  for (int i : {8, 10}) {
    s.head[i] = static_cast<uint8_t>(block_size >> 8);
    s.head[i + 1] = static_cast<uint8_t>(block_size);
  }
  static constexpr uint8_t kFormat[] = {0x0A, 0xC4, 0x42, 0xF0};
  std::memcpy(s.head + 18, kFormat, sizeof kFormat);

  if (FLAC__stream_decoder_init_stream(decoder, on_read, nullptr, on_tell, nullptr, nullptr,
                                       on_write, nullptr, on_error,
                                       &s) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    return false;
  bool ok = FLAC__stream_decoder_process_until_end_of_metadata(decoder) && !s.failed;
  while (ok && s.samples < s.expected) {
    const size_t before = s.samples;
    // A call that gives no samples has met the end of the frames or a stall.
    ok = FLAC__stream_decoder_process_single(decoder) && !s.failed && s.samples > before;
  }
  FLAC__uint64 position = 0;
  // The position counts the made-up header too: 1042 means 1000 bytes of the block were used. A
  // caller with data behind the frames goes on from there.
  ok = ok && FLAC__stream_decoder_get_decode_position(decoder, &position) &&
       position >= kStreamHeader && position - kStreamHeader <= length;
  // Needed after failed decoding too: it returns the decoder to its uninitialized state, without
  // which the next init would be refused, and ends its use of the local state.
  FLAC__stream_decoder_finish(decoder);
  if (!ok) return false;
  *used = static_cast<size_t>(position - kStreamHeader);
  return true;
}
