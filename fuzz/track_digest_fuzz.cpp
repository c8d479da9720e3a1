// A source read whole for its track digests, from arbitrary bytes laid out as
// files: a disc image alone, a cue sheet and its track file, or a descriptor
// and its data file.
//
// The first input byte names the files: bits 0-1 the first file, the one
// read (0 disc.cue, 1 disc.img, 2 disc.ccd, 3 disc.mds); bits 2-3 the second
// (0 none, 1 track.bin, 2 disc.img, 3 disc.mdf). The next three bytes are the
// first file's length (big-endian; cut to what follows), then its bytes; the
// rest is the second file. A CHD track of mode 2 form 2 stays in 2324-byte
// sectors, as stored.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "verify/whole_read.h"

using fuzz_support::fail;

namespace {

const char* const kFirst[] = {"disc.cue", "disc.img", "disc.ccd", "disc.mds"};
const char* const kSecond[] = {nullptr, "track.bin", "disc.img", "disc.mdf"};

const fuzz_support::scratch_dir& scratch() {
  static const fuzz_support::scratch_dir dir("digest");
  return dir;
}

bool known_sector_size(uint32_t size) {
  return size == 2048 || size == 2324 || size == 2336 || size == 2352;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const fuzz_support::scratch_dir& dir = scratch();
  dir.clear();
  const uint8_t names = data[0];
  const size_t wanted = size_t{data[1]} << 16 | size_t{data[2]} << 8 | data[3];
  const size_t first = wanted < size - 4 ? wanted : size - 4;
  const std::string path = dir / kFirst[names & 3];
  fuzz_support::write_file(path, data + 4, first);
  if (const char* second = kSecond[names >> 2 & 3]; second != nullptr)
    fuzz_support::write_file(dir / second, data + 4 + first, size - 4 - first);

  source_digests out;
  const source_outcome outcome = digest_source(path, nullptr, &out);
  if (outcome != out.outcome) fail("the outcome returned is not the one recorded");
  if (outcome == source_outcome::opened) {
    if (out.tracks.empty()) fail("a source read with no track");
    if (!out.why.empty()) fail("a source read with a reason for not being read");
    for (const track_digest& t : out.tracks) {
      if (!known_sector_size(t.sector_size)) fail("a track of %u-byte sectors", t.sector_size);
      if (t.audio && t.mode != 0) fail("an audio track of mode %u", t.mode);
    }
  } else if (out.why.empty()) {
    fail("a source not read without a reason");
  }
  return 0;
}
