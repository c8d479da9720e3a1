// Disc images and cue sheets from arbitrary bytes, opened and read through
// the game file seam as the file reader does, as the run's source.
//
// The first input byte tells how the rest reaches the reader:
//   bits 0-1  0: the rest is the image as it stands;
//             1: sixteen empty 2048-byte sectors, then the rest (so that the
//                rest begins with the volume descriptor);
//             2: the same with empty 2352-byte sectors (the rest begins with a
//                raw sector);
//             these three are images held in memory, opened from their bytes;
//             3: files on disk, drive q: opened the dialogue's way: a cue
//                sheet and a track file: the sheet is the rest up to its
//                first NUL byte, track.bin the bytes after it, behind sixteen
//                empty sectors of 2048 bytes (bit 2) or 2352 bytes (bit 3);
//                with bit 4, a descriptor and its data file instead: a 32-bit
//                little-endian length, that many bytes of disc.mds (when they
//                start "MEDIA DESCRIPTOR") or disc.ccd, and the rest as
//                disc.mdf or disc.img, beside it; with bit 5, the rest is
//                disc.zip instead, an archive of any kind (told by its bytes)
//                holding the disc.
// The source is told the names ahead (a disc inside an archive reads them
// in one pass then). Every file found is read whole and in pieces that cross sector boundaries,
// and the two must agree; reads far past the end must come back empty.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/run_context.h"
#include "disc/formats/image_open.h"
#include "disc/sectors/image_bytes.h"
#include "disc/source/game_file.h"
#include "disc/source/image_file.h"
#include "fuzz_support.h"
#include "program/drive_letter.h"
#include "program/source_in_use.h"
#include "reader/fread_chk.h"

using fuzz_support::fail;

namespace {

constexpr size_t kCooked = 2048;
constexpr size_t kRaw = 2352;
constexpr size_t kLeadSectors = 16;
constexpr size_t kMaxRead = 1 << 16;  // bounds the memory of one read
constexpr size_t kPiece = 1000;       // pieces that start and end inside sectors

const char* const kNames[] = {"RESULT.PRG", "common.dat", "A"};

const fuzz_support::scratch_dir& scratch() {
  static const fuzz_support::scratch_dir dir("image");
  return dir;
}

// lead empty sectors of sector bytes, then data.
std::vector<uint8_t> behind_lead(size_t lead, size_t sector, const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(lead * sector, 0);
  image.insert(image.end(), data, data + size);
  return image;
}

// A descriptor and its data file; returns the descriptor's path.
std::string lay_out_descriptor(const uint8_t* rest, size_t size) {
  const fuzz_support::scratch_dir& dir = scratch();
  size_t length = 0;
  for (size_t i = 0; i < 4 && i < size; ++i) length |= size_t{rest[i]} << (8 * i);
  const size_t head = std::min<size_t>(size, 4);
  length = std::min(length, size - head);
  const uint8_t* descriptor = rest + head;
  const bool mds = length >= 16 && std::memcmp(descriptor, "MEDIA DESCRIPTOR", 16) == 0;
  const std::string path = dir / (mds ? "disc.mds" : "disc.ccd");
  fuzz_support::write_file(path, descriptor, length);
  fuzz_support::write_file(dir / (mds ? "disc.mdf" : "disc.img"), descriptor + length,
                           size - head - length);
  return path;
}

// Lays the files of mode 3 out and returns the path that drive q: names.
std::string lay_out(uint8_t how, const uint8_t* rest, size_t rest_size) {
  const fuzz_support::scratch_dir& dir = scratch();
  dir.clear();
  if ((how & 0x20) != 0) {
    fuzz_support::write_file(dir / "disc.zip", rest, rest_size);
    return dir / "disc.zip";
  }
  if ((how & 0x10) != 0) return lay_out_descriptor(rest, rest_size);
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(rest, 0, rest_size));
  const size_t text = nul != nullptr ? static_cast<size_t>(nul - rest) : rest_size;
  const std::string sheet = dir / "disc.cue";
  fuzz_support::write_file(sheet, rest, text);
  const uint8_t* track = rest + text + (nul != nullptr ? 1 : 0);
  const size_t track_size = rest_size - text - (nul != nullptr ? 1 : 0);
  const size_t sector = (how & 4) != 0 ? kCooked : (how & 8) != 0 ? kRaw : 0;
  const std::vector<uint8_t> file =
      behind_lead(sector != 0 ? kLeadSectors : 0, sector, track, track_size);
  fuzz_support::write_file(dir / "track.bin", file.data(), file.size());
  return sheet;
}

// The source that the input gives, as the dialogue opens drive q: (a damaged
// image gives a source of unreadable files, no disc none).
std::unique_ptr<disc_source> open_input(const uint8_t* data, size_t size) {
  const uint8_t how = size > 0 ? data[0] : 0;
  const uint8_t* rest = size > 0 ? data + 1 : data;
  const size_t rest_size = size > 0 ? size - 1 : 0;
  if ((how & 3) == 3) {
    ::setenv("TESK_DRIVE_Q", lay_out(how, rest, rest_size).c_str(), 1);
    return open_drive('q');
  }
  const size_t sector = (how & 3) == 1 ? kCooked : kRaw;
  disc_image disc;
  reason why;
  switch (open_disc(
      memory_image_bytes(behind_lead((how & 3) != 0 ? kLeadSectors : 0, sector, rest, rest_size)),
      &disc, &why)) {
    case source_outcome::opened:
      return image_source(std::move(disc));
    case source_outcome::unreadable:
      if (why.empty()) fail("an unreadable image without a reason");
      return damaged_source(std::move(why));
    case source_outcome::not_disc:
      break;
  }
  return nullptr;
}

// Sends standard output, where the file reader tells what it fails, to
// nowhere for the whole run.
void quiet_stdout() {
  static const bool quiet = [] {
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || ::dup2(null, 1) < 0) fail("cannot send standard output to /dev/null");
    ::close(null);
    return true;
  }();
  (void)quiet;
}

// Reads the file whole and in pieces; the pieces must give the same bytes.
void check_reads(game_file& file) {
  std::unique_ptr<uint8_t[]> whole(new uint8_t[kMaxRead]);
  size_t whole_got = 0;
  const bool whole_ok = file.read_at(0, whole.get(), kMaxRead, &whole_got);
  if (whole_got > kMaxRead) fail("read %zu bytes into %zu", whole_got, kMaxRead);
  uint8_t piece[kPiece];
  for (size_t offset = 0; offset < kMaxRead; offset += kPiece) {
    size_t got = 0;
    const size_t length = std::min(kPiece, kMaxRead - offset);
    const bool ok = file.read_at(offset, piece, length, &got);
    if (got > length) fail("read %zu bytes into %zu", got, length);
    if (!ok || got == 0) break;
    if (whole_ok &&
        (offset + got > whole_got || std::memcmp(piece, whole.get() + offset, got) != 0))
      fail("piece at %zu differs from the whole read", offset);
    if (got < length) break;
  }
  for (uint64_t far : {uint64_t{1} << 32, uint64_t{1} << 40, ~uint64_t{0} - 10}) {
    size_t got = 1;
    file.read_at(far, piece, sizeof piece, &got);
    if (got != 0) fail("read %zu bytes at offset %llu", got, static_cast<unsigned long long>(far));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quiet_stdout();
  std::unique_ptr<disc_source> opened = open_input(data, size);
  if (opened != nullptr) opened->gather(kNames);
  const source_in_use source(std::move(opened));
  for (const char* name : kNames) {
    const std::string path = std::string("q:\\") + name;
    game_file_lookup lookup = find_game_file(run_state().source, name);
    game_file* file = lookup.file.get();
    if (file != nullptr) check_reads(*file);
    if ((file != nullptr) != (lookup.outcome == lookup_outcome::found))
      fail("the lookup of %s has a file exactly when found", name);
    if (lookup.outcome == lookup_outcome::unreadable && lookup.why.empty())
      fail("%s is unreadable without a reason", name);
    // The file reader agrees with the seam: -1 (reported) exactly when the
    // file is absent, -601 when the source is unreadable.
    uint8_t block[16];
    const result_t r = fread_chk(path.c_str(), block, 1, sizeof block, 2000);
    if ((r == -1) != (lookup.outcome == lookup_outcome::absent) ||
        (lookup.outcome == lookup_outcome::unreadable && r != -601) ||
        r > static_cast<result_t>(sizeof block) || (r < 0 && r != -1 && r != -601))
      fail("fread_chk gave %d for %s", r, name);
  }
  return 0;
}
