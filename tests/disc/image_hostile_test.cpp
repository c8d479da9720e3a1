// Broken, hostile and merely unusual disc images and cue sheets: the file
// asked for is found, missing (-201) or unreadable (-601), never a crash, a
// hang or a read past.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cstdio>
#include <functional>

#include "support/image_fixture.h"

using namespace disc_builder;
using namespace image_test;
using testing_support::write_file;
using testing_support::write_text;
namespace fs = std::filesystem;

namespace {

constexpr size_t kPvd = kPvdSector * kSector;
// The root directory's own record lies inside the volume descriptor. As in any directory record,
// its extent is at offset 2 and its size at offset 10, the two fields the root cases change.
constexpr size_t kRootRecord = kPvd + 156;
// 5000 is 2 * 2048 + 904. Cases that cut the last sector to 100 bytes therefore lose part of the
// file, and even a read of the first 4096 bytes is expected to fail, because the image does not
// hold the file whole.
constexpr size_t kResultSize = 5000;  // three sectors, the last one partly used

// Filler records so that RESULT.PRG's record lies close to the end of the
// first directory sector, and RESULT.PRG's data ends the image.
bytes sample_iso() {
  // By ISO 9660's record sizes the two entries for the folder and its parent take 68 bytes and the
  // 40 fillers 44 each, so RESULT.PRG's record starts near 1828. Its length changed to 255 then
  // reaches 2083, past the sector's 2048.
  std::vector<iso_file> files;
  for (int i = 0; i < 40; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "F%03d.DAT;1", i);
    files.push_back({id, {static_cast<uint8_t>(i)}});
  }
  // Added last so that cutting the image's end hits this file and no other.
  files.push_back({"RESULT.PRG;1", pattern(kResultSize, 5)});
  return build_iso(files);
}

// One image and one read of it. A result of -1 also calls for the not-found message; with any
// other result nothing may be printed.
struct hostile_case {
  const char* name;
  // Writes the image into the folder and returns what the drive names.
  std::function<fs::path(const fs::path&)> make;
  // 1 allows a short read and gives the count, 0 asks for the exact length.
  uint8_t partial;
  int32_t length;  // read of RESULT.PRG from offset 0
  result_t result;
};

void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.name; }

// The sample image changed by edit, in the given format.
std::function<fs::path(const fs::path&)> edited(std::function<void(bytes&)> edit,
                                                disc_format format = disc_format::iso) {
  // The edit and the format are captured by value because the returned function runs long after
  // this call. Each run builds a fresh sample, so no case sees another's changes.
  return [edit, format](const fs::path& folder) {
    bytes iso = sample_iso();
    edit(iso);
    return write_disc(format, iso, folder);
  };
}

// A raw image of the sample in the given mode, changed by edit after wrapping.
std::function<fs::path(const fs::path&)> raw_edited(int mode, std::function<void(bytes&)> edit) {
  // Offsets in these edits count raw sectors, headers included. In sector 16, which holds the
  // volume descriptor, byte 5 belongs to the sync pattern, byte 15 is the mode and byte 18 the
  // submode, where 0x28 has the form 2 bit set.
  return [mode, edit](const fs::path& folder) {
    bytes raw = wrap_raw(sample_iso(), mode);
    edit(raw);
    write_file(folder / "disc.bin", raw);
    return folder / "disc.bin";
  };
}

// A cue sheet of the given text beside a good raw image disc.bin.
std::function<fs::path(const fs::path&)> sheet(std::string text) {
  // The image beside the sheet is whole, so a failure comes from the sheet's text.
  return [text](const fs::path& folder) {
    write_file(folder / "disc.bin", wrap_raw(sample_iso(), 1));
    write_text(folder / "disc.cue", text);
    return folder / "disc.cue";
  };
}

// A good raw image at folder/image and a cue sheet in folder/sheet_dir whose
// FILE line names file (empty: the image's absolute path).
std::function<fs::path(const fs::path&)> placed(std::string image, std::string sheet_dir,
                                                std::string file) {
  return [image, sheet_dir, file](const fs::path& folder) {
    fs::create_directories((folder / image).parent_path());
    // An empty sheet_dir leaves the folder itself, which then already exists.
    fs::create_directories(folder / sheet_dir);
    write_file(folder / image, wrap_raw(sample_iso(), 1));
    const fs::path sheet = folder / sheet_dir / "disc.cue";
    // The absolute path can be put in only here, as the temporary folder is not known while the
    // table is built.
    write_text(sheet, "FILE \"" + (file.empty() ? (folder / image).string() : file) +
                          "\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
    return sheet;
  };
}

// Where the cases find the record to damage: its length is at offset 0, the extent at 2, the size
// at 10 and the length of the name at 32.
size_t result_record(const bytes& iso) { return record_of(iso, "RESULT.PRG;1"); }

// Must stay above kCases, whose entries append to it: objects in one file are initialised in the
// order they are defined.
const std::string kTrack = "FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2352\n";

const hostile_case kCases[] = {
    {"empty_file", edited([](bytes& iso) { iso.clear(); }), 1, 16, -1},
    {"cut_in_the_volume_descriptor", edited([](bytes& iso) { iso.resize(kPvd + 100); }), 1, 16, -1},
    {"no_volume_descriptor", edited([](bytes& iso) { iso[kPvd + 1] = 'X'; }), 1, 16, -1},
    {"block_size_512", edited([](bytes& iso) {
       iso[kPvd + 128] = iso[kPvd + 131] = 0x00;
       iso[kPvd + 129] = iso[kPvd + 130] = 0x02;
     }),
     1, 16, -1},
    // A directory or file that the image does not hold whole is damage, not absence.
    {"root_outside_the_image",
     edited([](bytes& iso) { put_both_endian(iso, kRootRecord + 2, 0xFFFFFFF0); }), 1, 16, -601},
    {"root_of_size_zero", edited([](bytes& iso) { put_both_endian(iso, kRootRecord + 10, 0); }), 1,
     16, -1},
    {"root_of_huge_size",
     edited([](bytes& iso) { put_both_endian(iso, kRootRecord + 10, 0xFFFFFFFF); }), 1, 16, -601},
    {"zero_length_record_ends_the_sector",
     edited([](bytes& iso) { iso[kRootSector * kSector] = 0; }), 1, 16, -1},
    {"record_crossing_the_sector_end", edited([](bytes& iso) { iso[result_record(iso)] = 255; }), 1,
     16, -1},
    {"record_shorter_than_its_fixed_part", edited([](bytes& iso) { iso[result_record(iso)] = 20; }),
     1, 16, -1},
    {"name_longer_than_the_record", edited([](bytes& iso) { iso[result_record(iso) + 32] = 200; }),
     1, 16, -1},
    {"file_outside_the_image",
     edited([](bytes& iso) { put_both_endian(iso, result_record(iso) + 2, 0x7FFFFFFF); }), 1, 16,
     -601},
    {"file_extent_that_overflows", edited([](bytes& iso) {
       put_both_endian(iso, result_record(iso) + 2, 0xFFFFFFFF);
       put_both_endian(iso, result_record(iso) + 10, 0xFFFFFFFF);
     }),
     1, 16, -601},
    {"huge_file_read_within_the_image",
     edited([](bytes& iso) { put_both_endian(iso, result_record(iso) + 10, 0xFFFFFFFF); }), 1, 16,
     -601},
    {"huge_file_read_past_the_image",
     edited([](bytes& iso) { put_both_endian(iso, result_record(iso) + 10, 0xFFFFFFFF); }), 1, 8000,
     -601},
    {"truncated_last_sector_not_needed",
     edited([](bytes& iso) { iso.resize(iso.size() - kSector + 100); }), 0, 4096, -601},
    {"truncated_last_sector_exact",
     edited([](bytes& iso) { iso.resize(iso.size() - kSector + 100); }), 0, kResultSize, -601},
    {"truncated_last_sector_partial",
     edited([](bytes& iso) { iso.resize(iso.size() - kSector + 100); }), 1, kResultSize, -601},
    {"truncated_raw_sector", raw_edited(1, [](bytes& raw) { raw.resize(raw.size() - 2000); }), 0,
     kResultSize, -601},
    {"raw_without_sync", raw_edited(1, [](bytes& raw) { raw[16 * kRaw + 5] = 0; }), 1, 16, -1},
    {"raw_mode_3", raw_edited(1, [](bytes& raw) { raw[16 * kRaw + 15] = 3; }), 1, 16, -1},
    {"raw_mode_2_form_2", raw_edited(2, [](bytes& raw) { raw[16 * kRaw + 18] = 0x28; }), 1, 16, -1},
    {"cue_content_decides_the_mode",
     sheet("FILE disc.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 0:0:0\n"), 1, 16, 16},
    {"cue_file_name_in_other_case",
     sheet("FILE \"DISC.BIN\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"), 1, 16, 16},
    {"cue_missing_file",
     sheet("FILE \"gone.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"), 1, 16, -1},
    {"cue_naming_a_folder", sheet("FILE \".\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"), 1,
     16, -1},
    // A track file that ends before its track does holds less than the
    // sheet says: damaged, as a cut one is.
    {"cue_naming_itself",
     sheet("FILE \"disc.cue\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"), 1, 16, -601},
    {"cue_naming_another_sheet",
     [](const fs::path& folder) {
       write_text(folder / "other.cue",
                  "FILE \"disc.cue\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
       return sheet("FILE \"other.cue\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n")(folder);
     },
     1, 16, -601},
#if !defined(_WIN32)
    {"cue_naming_a_fifo",
     [](const fs::path& folder) {
       ::mkfifo((folder / "pipe.bin").c_str(), 0600);
       return sheet("FILE \"pipe.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n")(folder);
     },
     1, 16, -1},
#endif
    // Sheets made on Windows separate folders by backslashes; a track never
    // lies above the sheet's folder, nor anywhere an absolute name points.
    {"cue_track_in_a_folder",
     placed("tracks/disc (Track 01).bin", "", "tracks\\disc (Track 01).bin"), 1, 16, 16},
    {"cue_track_in_a_folder_by_slash",
     placed("tracks/disc (Track 01).bin", "", "tracks/disc (Track 01).bin"), 1, 16, 16},
    {"cue_track_in_a_folder_in_other_case",
     placed("tracks/disc (Track 01).bin", "", ".\\tracks\\\\DISC (TRACK 01).BIN"), 1, 16, 16},
    {"cue_track_above_the_sheet", placed("disc.bin", "sheets", "..\\disc.bin"), 1, 16, -1},
    {"cue_track_up_and_down_again", placed("tracks/disc.bin", "", "tracks\\..\\tracks\\disc.bin"),
     1, 16, -1},
    {"cue_track_by_slashes_above_the_sheet", placed("disc.bin", "sheets", "../disc.bin"), 1, 16,
     -1},
    {"cue_track_by_absolute_name", placed("disc.bin", "", ""), 1, 16, -1},
    {"cue_garbage",
     [](const fs::path& folder) {
       write_file(folder / "disc.cue", pattern(3000, 9));
       return folder / "disc.cue";
     },
     1, 16, -1},
    {"cue_audio_only", sheet("FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), 1,
     16, -1},
    {"cue_data_track_without_index_01", sheet(kTrack + "INDEX 00 00:00:00\nTRACK 02 AUDIO\n"), 1,
     16, -1},
    {"cue_index_past_the_file", sheet(kTrack + "INDEX 01 99:59:74\n"), 1, 16, -601},
    {"cue_index_of_bad_time", sheet(kTrack + "INDEX 01 00:61:00\n"), 1, 16, -1},
    {"cue_index_without_time", sheet(kTrack + "INDEX 01\n"), 1, 16, -1},
    {"cue_unterminated_quote",
     sheet("FILE \"disc.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"), 1, 16, -1},
    {"cue_cooked_track_in_raw_file",
     sheet("FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"), 1, 16, -1},
    {"cue_unreadable_track_kind",
     sheet("FILE \"disc.bin\" BINARY\nTRACK 01 MODE2/2336\nINDEX 01 00:00:00\n"), 1, 16, -1},
    {"cue_too_large", sheet(std::string(70000, ' ') + "\n" + kTrack + "INDEX 01 00:00:00\n"), 1, 16,
     -1},
#if !defined(_WIN32)
    {"drive_naming_a_fifo",
     [](const fs::path& folder) {
       ::mkfifo((folder / "disc.iso").c_str(), 0600);
       return folder / "disc.iso";
     },
     1, 16, -1},
#endif
};

class HostileImageTest : public ImageTest, public ::testing::WithParamInterface<hostile_case> {};

// Runs make in the test's own temporary folder and reads through the drive, so the result, the
// printed text and the bytes are checked as a program would get them.
TEST_P(HostileImageTest, GivesTheFileOrTheRightFailure) {
  const hostile_case& c = GetParam();
  use_disc(c.make(dir_.path()));
  std::string printed;
  EXPECT_EQ(read("RESULT.PRG", c.partial, c.length, 0, &printed), c.result);
  EXPECT_EQ(printed, c.result == -1 ? not_found("RESULT.PRG") : "");
  if (c.result >= 0) {
    const bytes data = pattern(kResultSize, 5);
    // A positive result is the count itself; 0 stands for an exact read that filled the whole
    // length.
    const int32_t got = c.result > 0 ? c.result : c.length;
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + got, buffer_.begin()));
  }
}

INSTANTIATE_TEST_SUITE_P(Images, HostileImageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
