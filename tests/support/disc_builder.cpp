/*
 * Builds small ISO 9660 images in memory and writes them to disk in the shapes a disc reader may
 * meet. Placement comes first in build_iso, since the directory records hold the sector numbers of
 * data that follows the directory; write_disc then takes the finished image, wraps it into raw
 * sectors where the format needs that, and adds audio and a cue sheet. Contents depend only on the
 * arguments, as dates and audio seeds are fixed. A second route runs external programs, either for
 * the sample files or for an image mastered independently of build_iso.
 */
#include "support/disc_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "support/image_writers.h"

namespace disc_builder {

namespace fs = std::filesystem;
using testing_support::write_file;
using testing_support::write_text;

namespace {

// Low byte first, then high byte first: 2048 is stored as 00 08 08 00.
void put_both_endian16(bytes& data, size_t at, uint16_t value) {
  data[at] = data[at + 3] = static_cast<uint8_t>(value);
  data[at + 1] = data[at + 2] = static_cast<uint8_t>(value >> 8);
}

// Rounds up: 0 bytes take no sector, 2048 take one and 2049 take two.
size_t sectors_for(size_t size) { return (size + kSector - 1) / kSector; }

// A directory record (33 fixed bytes, the name, a pad byte after an even-length name).
bytes directory_record(const std::string& id, uint32_t lba, uint32_t size, bool directory) {
  // The pad byte keeps every record length even: a 1-byte name gives 34, a 12-byte name 46. The
  // length must fit the single byte at offset 0, so a name can have at most 221 bytes.
  bytes record(33 + id.size() + (id.size() % 2 == 0 ? 1 : 0), 0);
  record[0] = static_cast<uint8_t>(record.size());
  put_both_endian(record, 2, lba);
  put_both_endian(record, 10, size);
  const uint8_t date[7] = {99, 1, 1, 0, 0, 0, 0};
  std::memcpy(record.data() + 18, date, sizeof date);
  record[25] = directory ? 0x02 : 0x00;
  put_both_endian16(record, 28, 1);
  record[32] = static_cast<uint8_t>(id.size());
  std::memcpy(record.data() + 33, id.data(), id.size());
  return record;
}

// A cue sheet time (minutes, seconds, frames) of a count of sectors.
std::string msf(size_t sectors) {
  // There are 75 sectors to a second, so 80 sectors give 00:01:05.
  char text[64];
  std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", sectors / 75 / 60, sectors / 75 % 60,
                sectors % 75);
  return text;
}

}  // namespace

bytes build_iso(const std::vector<iso_file>& files) {
  // The root directory: "." and "..", then the records, none crossing a sector.
  std::vector<bytes> records;
  size_t root_bytes = 0;
  // Reserves length bytes and returns their offset in the directory. With 2040 bytes used, a
  // 34-byte record would end in the next sector, so it goes to 2048 and the gap stays zero.
  auto place = [&root_bytes](size_t length) {
    if (root_bytes / kSector != (root_bytes + length - 1) / kSector)
      root_bytes = sectors_for(root_bytes) * kSector;
    size_t at = root_bytes;
    root_bytes += length;
    return at;
  };
  std::vector<size_t> record_at;
  for (int i = 0; i < 2; ++i) record_at.push_back(place(34));
  // A record's length depends on its name alone, so zeros stand in for the position and size that
  // are not known yet.
  for (const iso_file& f : files)
    record_at.push_back(place(directory_record(f.id, 0, 0, false).size()));
  const size_t root_sectors = sectors_for(root_bytes);

  size_t next = kRootSector + root_sectors;
  // A directory entry points back at the root and takes no sectors; its data is ignored. An empty
  // file takes none either, so it shares its number with the next file that has data, or gets the
  // sector just past the end when none follows.
  std::vector<size_t> file_lba;
  for (const iso_file& f : files) {
    file_lba.push_back(f.directory ? kRootSector : next);
    if (!f.directory) next += sectors_for(f.data.size());
  }
  // The zero fill also supplies the padding after each file and the unused ends of directory
  // sectors.
  bytes iso(next * kSector, 0);

  const uint32_t root_size = static_cast<uint32_t>(root_sectors * kSector);
  // The recorded names are the single bytes 0 and 1, built by count because a literal "\0" would
  // convert to an empty string. Both records point at the root, which is its own parent.
  const bytes self = directory_record(std::string(1, '\0'), kRootSector, root_size, true);
  const bytes parent = directory_record(std::string(1, '\1'), kRootSector, root_size, true);
  uint8_t* root = iso.data() + kRootSector * kSector;
  std::memcpy(root + record_at[0], self.data(), self.size());
  std::memcpy(root + record_at[1], parent.data(), parent.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const iso_file& f = files[i];
    const uint32_t size = f.directory ? root_size : static_cast<uint32_t>(f.data.size());
    bytes record = directory_record(f.id, static_cast<uint32_t>(file_lba[i]), size, f.directory);
    // The first two places belong to "." and "..", hence i + 2.
    std::memcpy(root + record_at[i + 2], record.data(), record.size());
    if (!f.directory && !f.data.empty())
      std::memcpy(iso.data() + file_lba[i] * kSector, f.data.data(), f.data.size());
  }

  // Primary volume descriptor, then the set terminator.
  const size_t pvd = kPvdSector * kSector;
  iso[pvd] = 1;
  std::memcpy(&iso[pvd + 1], "CD001", 5);
  iso[pvd + 6] = 1;
  // Blanks the system and volume names, 32 bytes each, so this must come before the volume name is
  // written at offset 40.
  std::memset(&iso[pvd + 8], ' ', 64);
  std::memcpy(&iso[pvd + 40], "TEST", 4);
  // The volume size counts all sectors from 0, including those before the descriptor.
  put_both_endian(iso, pvd + 80, static_cast<uint32_t>(next));
  put_both_endian16(iso, pvd + 120, 1);
  put_both_endian16(iso, pvd + 124, 1);
  put_both_endian16(iso, pvd + 128, kSector);
  // The descriptor carries a copy of the root's own record, from which a reader finds the
  // directory.
  std::memcpy(&iso[pvd + 156], self.data(), self.size());
  iso[pvd + 881] = 1;
  uint8_t* end = iso.data() + (kPvdSector + 1) * kSector;
  end[0] = 255;
  std::memcpy(end + 1, "CD001", 5);
  end[6] = 1;
  return iso;
}

bytes wrap_raw(const bytes& iso, int mode) { return image_writers::raw_sectors(iso, mode); }

// With a fixed seed, a shorter track is always the beginning of a longer one.
bytes audio_track(size_t count) { return pattern(count * kRaw, 0xA0D10); }

bytes pattern(size_t size, uint32_t seed) {
  bytes data(size);
  // A 32-bit xorshift generator, which would stay at zero if started there; adding 1 makes seed 0
  // start from 1, and its first byte is then 0x21.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : data) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return data;
}

// Byte i goes to place i and to its mirror 7 - i: 20 is stored as 14 00 00 00 00 00 00 14.
void put_both_endian(bytes& data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    data[at + i] = static_cast<uint8_t>(value >> (8 * i));
    data[at + 7 - i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// Scans byte by byte instead of walking the directory, and the first match wins. In an image from
// build_iso the directory lies before the file data, so its records are met first.
size_t record_of(const bytes& iso, const std::string& id) {
  // A record's name follows its 33-byte fixed part, whose last byte is the name length.
  for (size_t at = 33; at + id.size() <= iso.size(); ++at) {
    if (iso[at - 1] == id.size() && std::memcmp(iso.data() + at, id.data(), id.size()) == 0 &&
        iso[at - 33] >= 33 + id.size())
      return at - 33;
  }
  throw std::runtime_error("no record named " + id);
}

const char* format_name(disc_format format) {
  // In the order of the enumeration.
  static const char* const kNames[] = {
      "iso",          "raw_mode1",     "raw_mode2",      "cue_cooked",
      "cue_one_file", "cue_per_track", "cue_audio_first"};
  // A format added to the enumeration needs its name at the same position here.
  return kNames[static_cast<size_t>(format)];
}

// Several formats use the same file names, such as disc.bin, so images meant to exist side by side
// need separate folders.
fs::path write_disc(disc_format format, const bytes& iso, const fs::path& folder) {
  const size_t data_sectors = iso.size() / kSector;
  switch (format) {
    case disc_format::iso:
      write_file(folder / "disc.iso", iso);
      return folder / "disc.iso";
    case disc_format::raw_mode1:
      write_file(folder / "disc.bin", wrap_raw(iso, 1));
      return folder / "disc.bin";
    case disc_format::raw_mode2:
      write_file(folder / "disc.bin", wrap_raw(iso, 2));
      return folder / "disc.bin";
    case disc_format::cue_cooked:
      write_file(folder / "disc.iso", iso);
      write_text(folder / "disc.cue",
                 "FILE \"disc.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
      return folder / "disc.cue";
    case disc_format::cue_one_file: {
      bytes raw = wrap_raw(iso, 1);
      // Of the 40 audio sectors, 30 are the pregap between INDEX 00 and INDEX 01, leaving 10 for
      // the track proper. After 150 data sectors the indexes read 00:02:00 and 00:02:30.
      bytes audio = audio_track(40);
      raw.insert(raw.end(), audio.begin(), audio.end());
      write_file(folder / "disc.bin", raw);
      write_text(folder / "disc.cue",
                 "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
                 "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 " +
                     msf(data_sectors) + "\n    INDEX 01 " + msf(data_sectors + 30) + "\n");
      return folder / "disc.cue";
    }
    case disc_format::cue_per_track:
      // Today's rips: a file per track, names with spaces, CR LF line ends.
      write_file(folder / "Disc (Track 1).bin", wrap_raw(iso, 2));
      // Times count from the start of each file, so this pregap is 150 of the 200 sectors.
      write_file(folder / "Disc (Track 2).bin", audio_track(200));
      write_text(folder / "Disc.cue",
                 "REM GENERATED\r\nFILE \"Disc (Track 1).bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                 "    INDEX 01 00:00:00\r\nFILE \"Disc (Track 2).bin\" BINARY\r\n"
                 "  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n");
      return folder / "Disc.cue";
    case disc_format::cue_audio_first: {
      // 80 sectors of audio (one second and five frames) before the data track.
      bytes raw = audio_track(80);
      bytes data = wrap_raw(iso, 1);
      raw.insert(raw.end(), data.begin(), data.end());
      write_file(folder / "mixed.bin", raw);
      // Lower-case keywords and an unquoted name vary the syntax from the other sheets. The data
      // begins at sector 80, byte 188160 of the file.
      write_text(folder / "mixed.cue",
                 "file mixed.bin binary\n track 01 audio\n  index 01 00:00:00\n"
                 " track 02 mode1/2352\n  index 00 00:01:00\n  index 01 00:01:05\n");
      return folder / "mixed.cue";
    }
  }
  throw std::logic_error("unknown disc format");
}

#if !defined(_WIN32)
#ifdef TESK_SAMPLE_DISC_EXE
bytes sample_iso(const fs::path& work, fs::path* disc) {
  *disc = work / "disc";
  testing_support::run_result made = run_command({TESK_SAMPLE_DISC_EXE, disc->string()}, work);
  if (made.status != 0) throw std::runtime_error("make-sample-disc failed: " + made.err);
  std::vector<iso_file> files;
  for (const auto& entry : fs::directory_iterator(*disc)) {
    if (entry.is_regular_file())
      files.push_back(
          {entry.path().filename().string() + ";1", testing_support::read_file(entry.path())});
  }
  // Directory iteration has no defined order; sorting by name makes the image repeatable.
  std::sort(files.begin(), files.end(),
            [](const iso_file& a, const iso_file& b) { return a.id < b.id; });
  return build_iso(files);
}
#endif

testing_support::run_result run_command(const std::vector<std::string>& argv, const fs::path& cwd) {
  return testing_support::run_program(argv.at(0), "", cwd, {},
                                      std::vector<std::string>(argv.begin() + 1, argv.end()));
}

#endif

std::vector<std::string> mastering_tool() {
#if defined(_WIN32)
  // The mastering tools are programs of the build host, which test programs
  // built for Windows do not start.
  return {};
#else
  fs::path tool = testing_support::find_program("genisoimage");
  if (!tool.empty()) return {tool.string()};
  tool = testing_support::find_program("xorriso");
  // These arguments must directly follow the program name, so callers append their own options
  // after them.
  if (!tool.empty()) return {tool.string(), "-as", "mkisofs"};
  return {};
#endif
}

bytes make_iso(const fs::path& folder, const std::vector<std::string>& extra) {
  std::vector<std::string> argv = mastering_tool();
  if (argv.empty()) throw std::runtime_error("no ISO mastering tool");
#if defined(_WIN32)
  (void)folder;
  (void)extra;
  // Not reached, as the empty tool list has already thrown; it only gives the function a return
  // value.
  return {};
#else
  testing_support::temp_dir work;
  const fs::path out = work / "out.iso";
  argv.insert(argv.end(), {"-quiet", "-o", out.string()});
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(folder.string());
  // The tool runs in the temporary folder, so relative paths in folder or extra would be resolved
  // from there; pass absolute ones.
  testing_support::run_result run = run_command(argv, work.path());
  if (run.status != 0) throw std::runtime_error("mastering failed: " + run.err);
  return testing_support::read_file(out);
#endif
}

}  // namespace disc_builder
