// CHD files from arbitrary bytes, opened by the CHD reader and read in
// pieces across sector and hunk boundaries: reads must agree with each other
// whatever the hunk cache holds, a refusal must say why, and nothing may
// crash, hang or allocate beyond the file's hunk size.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "disc/filters/chd/chd_image.h"
#include "disc/formats/image_open.h"
#include "fuzz_support.h"

using fuzz_support::fail;

namespace {

constexpr size_t kMaxRead = 1 << 16;  // of the track's first bytes
constexpr size_t kPiece = 3000;       // pieces that cross sectors

const fuzz_support::scratch_dir& scratch() {
  static const fuzz_support::scratch_dir dir("chd");
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratch() / "disc.chd";
  fuzz_support::write_file(path, data, size);

  reason why;
  std::unique_ptr<chd_image> image;
  if (open_chd(path, &image, &why) != source_outcome::opened) {
    if (why.empty()) fail("refused without a reason");
  } else {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(image->size(), kMaxRead));
    std::vector<uint8_t> whole(length), piece(kPiece);
    const bool whole_ok = image->read(0, whole.data(), length);
    if (!whole_ok && image->why().empty()) fail("a read failed without a reason");
    // Backwards, so that the cache holds other hunks than the whole read left.
    for (size_t at = length; at > 0;) {
      const size_t from = at > kPiece ? at - kPiece : 0;
      const bool ok = image->read(from, piece.data(), at - from);
      if (ok && whole_ok && std::memcmp(piece.data(), whole.data() + from, at - from) != 0)
        fail("the piece at %zu differs from the whole read", from);
      at = from;
    }
    uint8_t byte;
    if (image->read(image->size(), &byte, 1)) fail("read a byte past the track");
  }

  // The whole disc path: the ISO volume on the track, or a reason.
  disc_image disc;
  why = reason();
  if (open_disc(path, &disc, &why) != source_outcome::opened && why.empty())
    fail("open_disc refused without a reason");
  return 0;
}
