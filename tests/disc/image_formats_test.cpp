// Disc images in the formats of the older copying tools, loose sectors of
// every stored size and ECM files: each gives the files of the ISO image it
// was written from; broken descriptors are refused with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/run_context.h"
#include "disc/filters/ecm/ecm.h"
#include "disc/formats/image_open.h"
#include "disc/sectors/image_bytes.h"
#include "support/image_fixture.h"
#include "support/image_writers.h"

using namespace disc_builder;
using namespace image_test;
using image_writers::kVariants;
using image_writers::variant;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

// Built on the first call and then shared by reference across tests, so no caller pays for it
// twice. The sizes cover a file far below one sector, one that ends 300 bytes into its sixth
// sector, and one of 700 bytes. A test that wants the expected content calls pattern with the same
// size and seed again.
const bytes& files_disc() {
  static const bytes iso = build_iso({{"SMALL.DAT;1", pattern(10, 8)},
                                      {"BIG.DAT;1", pattern(5 * kSector + 300, 7)},
                                      {"RESULT.PRG;1", pattern(700, 1)}});
  return iso;
}

// ImageTest supplies the folder dir_, use_disc, read and buffer_; WithParamInterface adds the
// variant, so the body runs once for each entry of kVariants.
class ImageVariantTest : public ImageTest, public ::testing::WithParamInterface<variant> {};

// The image is opened twice: directly through open_disc_text, which gives the reason when it is
// refused, and then through use_disc and read, the way a program would get at its files.
TEST_P(ImageVariantTest, GivesTheFilesOfItsIso) {
  const fs::path given = image_writers::write_variant(GetParam(), files_disc(), dir_.path());
  disc_image disc;
  std::string why;
  ASSERT_EQ(open_disc_text(given, &disc, &why), source_outcome::opened) << why;
  use_disc(given);
  // size and seed rebuild the whole expected file, while length and offset choose the window that
  // is read from it. For the second entry bytes 2000 to 4999 of BIG.DAT are compared.
  struct piece {
    const char* name;
    size_t size;
    uint32_t seed;
    int32_t length, offset;
  } pieces[] = {
      {"BIG.DAT", 5 * kSector + 300, 7, 5 * kSector + 300, 0},
      {"BIG.DAT", 5 * kSector + 300, 7, 3000, 2000},  // across sector ends
      {"SMALL.DAT", 10, 8, 10, 0},
      {"RESULT.PRG", 700, 1, 700, 0},
  };
  for (const piece& p : pieces) {
    SCOPED_TRACE(p.name);
    const bytes want = pattern(p.size, p.seed);
    // With 0 as the second argument a full read returns 0, not a byte count. This is an ASSERT
    // because comparing buffer_ after a failed read would say nothing.
    ASSERT_EQ(read(p.name, 0, p.length, p.offset), 0);
    EXPECT_TRUE(std::equal(buffer_.begin(), buffer_.begin() + p.length, want.begin() + p.offset));
    // The byte right after the piece has to be 0xEE still, which shows a read that stores more
    // than p.length bytes.
    EXPECT_EQ(buffer_[p.length], 0xEE);
  }
  // Nothing past the end of the volume's last file leaks in.
  EXPECT_EQ(read("SMALL.DAT", 1, 4000, 0), 10);
}

// The variant's name becomes the end of the test's name, so names in kVariants must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, ImageVariantTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// Throws on an unknown name, so a misspelt variant in a table fails its own test instead of
// quietly running on another image. The reference points into kVariants and needs no copy.
const variant& named(const std::string& name) {
  for (const variant& v : kVariants)
    if (name == v.name) return v;
  throw std::logic_error("no variant " + name);
}

// Changes bytes of a written file.
void edit_file(const fs::path& path, const std::function<void(bytes&)>& edit) {
  // The edit works on the whole content in memory and the file is then written anew, so an edit
  // may shorten or lengthen it as well as change bytes in place.
  bytes data = read_file(path);
  edit(data);
  write_file(path, data);
}

// i counts from the lowest byte of v, and big only mirrors where it lands. For v = 0x11223344 the
// byte 0x44 goes to b[at], or to b[at + 3] when big is set. The four bytes must already exist in
// b, since nothing is appended.
void put32(bytes& b, size_t at, uint32_t v, bool big = false) {
  for (int i = 0; i < 4; ++i) b[at + (big ? 3 - i : i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The reverse of put32, with the same meaning of big.
uint32_t get32(const bytes& b, size_t at, bool big = false) {
  uint32_t v = 0;
  // Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  for (int i = 0; i < 4; ++i) v |= uint32_t{b[at + (big ? 3 - i : i)]} << (8 * i);
  return v;
}

// Offsets in the written .mds: the session block, the first entry of the
// data track (after A0, A1, A2).
constexpr size_t kMdsSession = 0x58;
// The entries begin at 0x70 and take 80 bytes each, so skipping three gives 0x160.
constexpr size_t kMdsTrack = 0x70 + 3 * 80;

// Where the first chunk of a written .nrg begins, and a chunk's payload.
// (The footer's offset ends the file in both footers; the test files are small.)
uint64_t nrg_first_chunk(const bytes& b) { return get32(b, b.size() - 4, true); }
// Returns the offset of the chunk's id, not of its payload: the big-endian length is at + 4 and
// the payload starts at + 8, which is why the edits below add 8 first. It follows the lengths in
// the file, so an edit has to look up its chunk before it damages the chain.
size_t nrg_chunk(const bytes& b, const char* id) {
  // Each step passes the 8-byte header and the payload, so a chunk of length 4 moves at by 12. The
  // condition keeps the whole header inside the file before its id and length are read.
  for (size_t at = nrg_first_chunk(b); at + 8 <= b.size(); at += 8 + get32(b, at + 4, true))
    if (std::memcmp(&b[at], id, 4) == 0) return at;
  throw std::logic_error(std::string("no chunk ") + id);
}

// Where the written .cdi's descriptor begins (3.5 layout).
size_t cdi_descriptor(const bytes& b) { return b.size() - get32(b, b.size() - 4); }
// The first track record's fields, from the descriptor (no 8 extra bytes, an
// image name of n characters).
size_t cdi_after_name(const bytes& b) {
  // The session and track counts take the first 4 bytes of the descriptor, and the first track
  // record follows them.
  const size_t record = cdi_descriptor(b) + 4;
  // The name's length byte lies 4 + 20 + 4 = 28 bytes into the record and the name comes right
  // after it. For a name of 8 characters the result is record + 37.
  return record + 4 + 20 + 4 + 1 + b[record + 28];
}

// One damaged image: the variant to write, the change to make to one of its files, and what
// opening it must then report.
struct refusal {
  const char* name;
  const char* variant_name;
  const char* file;  // the written file to change: its extension
  std::function<void(bytes&)> edit;
  // Compared as a whole, so it has to match the reader's message exactly; it is empty for the
  // cases that still open.
  const char* why;
  // Damage that leaves sectors unserved makes the image unreadable; the rest is no disc
  // read, but a data file shorter than its track, which is opened.
  source_outcome outcome = source_outcome::not_disc;
};
// GoogleTest finds this by argument lookup and prints the case's name; otherwise it would dump the
// struct's raw bytes.
void PrintTo(const refusal& r, std::ostream* os) { *os << r.name; }

// The offsets in these edits hold for files as image_writers lays them out, so a change to a
// writer's layout has to be carried over here. Otherwise an edit hits another field and the case
// reports a different reason.
const refusal kRefusals[] = {
    // Alcohol
    {"mds_version_2", "mds_2352_mode1", ".mds", [](bytes& b) { b[0x10] = 2; },
     "MDS version 2 is not supported"},
    {"mds_dvd", "mds_2352_mode1", ".mds", [](bytes& b) { b[0x12] = 0x10; },
     "DVD images are not supported"},
    {"mds_no_sessions", "mds_2352_mode1", ".mds", [](bytes& b) { b[0x14] = 0; },
     "the MDS descriptor has a wrong session count"},
    {"mds_sessions_past_the_end", "mds_2352_mode1", ".mds",
     [](bytes& b) { put32(b, 0x50, 0xFFFFFFF0); }, "the MDS session blocks lie past its end"},
    {"mds_entries_past_the_end", "mds_2352_mode1", ".mds",
     [](bytes& b) { b[kMdsSession + 10] = 255; }, "the MDS track entries lie past its end"},
    {"mds_unknown_subchannel", "mds_2352_mode1", ".mds", [](bytes& b) { b[kMdsTrack + 1] = 0x04; },
     "unknown MDS subchannel kind"},
    {"mds_unknown_sector_size", "mds_2352_mode1", ".mds",
     [](bytes& b) { b[kMdsTrack + 16] = 0x00; }, "unknown MDS sector size"},
    {"mds_extra_block_past_the_end", "mds_2352_mode1", ".mds",
     [](bytes& b) { put32(b, kMdsTrack + 12, 0x7FFFFFFF); },
     "the MDS track's extra block lies past its end"},
    {"mds_no_data_file", "mds_2352_mode1", ".mds", [](bytes& b) { put32(b, kMdsTrack + 48, 0); },
     "the MDS descriptor names no data file"},
    {"mds_split_track", "mds_2352_mode1", ".mds", [](bytes& b) { put32(b, kMdsTrack + 48, 2); },
     "the track is split over several files"},
    {"mds_file_block_past_the_end", "mds_2352_mode1", ".mds",
     [](bytes& b) { put32(b, kMdsTrack + 52, 0xFFFFFFF0); },
     "the MDS file block lies past its end"},
    {"mds_names_a_missing_file", "mds_2352_mode1", ".mds", [](bytes& b) { b[b.size() - 5] = 'x'; },
     "no data file of the name the MDS gives beside it"},
    {"mds_track_1_not_at_lba_0", "mds_2352_mode1", ".mds",
     [](bytes& b) { put32(b, kMdsTrack + 36, 100); }, "the first track does not start at LBA 0"},
    {"mds_zero_length", "mds_2352_mode1", ".mds",
     [](bytes& b) { put32(b, get32(b, kMdsTrack + 12) + 4, 0); }, "the data track is empty"},
    // A data file shorter than its track is read as far as it goes
    // (image_cut_test sweeps the cuts).
    {"mds_count_far_too_large", "mds_2352_mode1", ".mds",
     [](bytes& b) { put32(b, get32(b, kMdsTrack + 12) + 4, 0xFFFFFFF0); }, "",
     source_outcome::opened},
    {"mdf_truncated", "mds_2352_mode1", ".mdf", [](bytes& b) { b.erase(b.end() - 2352, b.end()); },
     "", source_outcome::opened},
    {"mds_cut_short", "mds_2352_mode1", ".mds", [](bytes& b) { b.resize(60); },
     "the MDS descriptor is cut short"},
    // CloneCD
    {"ccd_scrambled", "ccd_mode1", ".ccd",
     [](bytes& b) {
       const std::string t(b.begin(), b.end());
       // The key and its equals sign are 20 characters long, so at + 20 is the digit. The string
       // is only a copy to search in; the change goes into b, where the offsets are the same.
       const size_t at = t.find("DataTracksScrambled=0");
       b[at + 20] = '1';
     },
     "the data is scrambled"},
    {"ccd_entry_count_wrong", "ccd_mode1", ".ccd",
     [](bytes& b) {
       const std::string t(b.begin(), b.end());
       // The key with its equals sign has 11 characters, so this replaces the first digit of the
       // count and leaves the entries themselves alone.
       b[t.find("TocEntries=") + 11] = '9';
     },
     "the CCD descriptor's entry count is wrong"},
    {"ccd_no_disc_section", "ccd_mode1", ".ccd",
     [](bytes& b) {
       const std::string t(b.begin(), b.end());
       // Turns the heading into [Xisc], which is still a well-formed section, so what is missing
       // is the name and not the syntax.
       b[t.find("[Disc]") + 1] = 'X';
     },
     "the CCD descriptor lacks its [CloneCD] or [Disc] section"},
    {"ccd_data_in_session_2", "ccd_mode1", ".ccd",
     [](bytes& b) {
       std::string t(b.begin(), b.end());
       // Changes the session in every entry, not just the first. The digit stands 8 characters
       // into the match; once it is 2 the text no longer matches, and ++at moves the search on.
       for (size_t at = 0; (at = t.find("Session=1", at)) != std::string::npos; ++at)
         t[at + 8] = '2';
       b.assign(t.begin(), t.end());
     },
     "the data track is in a later session"},
    {"ccd_track_1_not_at_lba_0", "ccd_mode1", ".ccd",
     [](bytes& b) {
       std::string t(b.begin(), b.end());
       const size_t entry = t.find("Point=0x01");
       // Searching from track 1's entry passes over any PLBA line that belongs to an entry written
       // before it.
       const size_t at = t.find("PLBA=0", entry);
       t.replace(at, 6, "PLBA=7");
       b.assign(t.begin(), t.end());
     },
     "the first track does not start at LBA 0"},
    {"ccd_far_too_many_entries", "ccd_mode1", ".ccd",
     [](bytes& b) {
       std::string more;
       // Adds 1200 headings without keys, [Entry 100] to [Entry 1299], behind what the writer
       // wrote.
       for (int i = 0; i < 1200; ++i) more += "[Entry " + std::to_string(100 + i) + "]\r\n";
       b.insert(b.end(), more.begin(), more.end());
     },
     "the CCD descriptor has too many entries"},
    {"img_truncated", "ccd_mode1", ".img", [](bytes& b) { b.erase(b.end() - 2352, b.end()); }, "",
     source_outcome::opened},
    // Nero
    {"nrg_no_end_chunk", "nrg_ner5_dao_2048", ".nrg",
     [](bytes& b) { std::memcpy(&b[nrg_chunk(b, "END!")], "XND!", 4); },
     "the Nero chunk chain has no END! chunk"},
    {"nrg_chunk_past_the_footer", "nrg_ner5_dao_2048", ".nrg",
     [](bytes& b) { put32(b, nrg_chunk(b, "SINF") + 4, 0x7FFFFFFF, true); },
     "a Nero chunk runs past the footer"},
    {"nrg_footer_past_itself", "nrg_ner5_dao_2048", ".nrg",
     [](bytes& b) { put32(b, b.size() - 4, 0xFFFFFFF0, true); },
     "the Nero footer points past itself"},
    {"nrg_dvd", "nrg_ner5_dao_2048", ".nrg", [](bytes& b) { b[nrg_chunk(b, "MTYP") + 11] = 0x04; },
     "DVD images are not supported"},
    {"nrg_table_of_wrong_size", "nrg_ner5_dao_2048", ".nrg",
     [](bytes& b) { put32(b, nrg_chunk(b, "DAOX") + 4, 50, true); },
     "the Nero track table has a wrong size"},
    {"nrg_unknown_mode", "nrg_ner5_dao_2048", ".nrg",
     [](bytes& b) { b[nrg_chunk(b, "DAOX") + 8 + 22 + 14] = 0x42; }, "unknown Nero track mode"},
    {"nrg_track_into_the_chunks", "nrg_ner5_dao_2048", ".nrg",
     [](bytes& b) { b[nrg_chunk(b, "DAOX") + 8 + 22 + 34 + 3] = 0x7F; },
     "a Nero track lies outside the image's sectors"},
    {"nrg_zero_length", "nrg_ner5_dao_2048", ".nrg",
     [](bytes& b) {
       // The track's entry lies behind the 8-byte chunk header and 22 bytes of table header. Its
       // start offset is at e + 26 and its end offset at e + 34, 8 bytes each, so copying the
       // first over the second leaves a track of no length.
       const size_t e = nrg_chunk(b, "DAOX") + 8 + 22;
       std::memcpy(&b[e + 34], &b[e + 26], 8);
     },
     "the data track is empty"},
    {"nrg_tao_length_past_the_chunks", "nrg_nero_tao_2048", ".nrg",
     [](bytes& b) { put32(b, nrg_chunk(b, "ETNF") + 8 + 4, 0x7FFFF800, true); },
     "a Nero track lies outside the image's sectors"},
    {"nrg_endless_chain", "nrg_ner5_dao_2048", ".nrg",
     [](bytes& b) {
       bytes filler;
       // 70000 chunks of payload length 0 add 560000 bytes. The chain stays well formed and still
       // reaches END!, so only a limit on its length can refuse it.
       for (int i = 0; i < 70000; ++i)
         filler.insert(filler.end(), {'F', 'I', 'L', 'L', 0, 0, 0, 0});
       // The filler goes in behind the first chunk, so the offset in the footer still points at
       // the start of the chain.
       b.insert(b.begin() + static_cast<std::ptrdiff_t>(nrg_chunk(b, "END!")), filler.begin(),
                filler.end());
     },
     "the Nero chunk chain does not end"},
    {"nrg_only_audio", "nrg_ner5_dao_audio_after", ".nrg",
     [](bytes& b) { b[nrg_chunk(b, "DAOX") + 8 + 22 + 14] = 0x07; },
     "the Nero image has no data track"},
    // DiscJuggler
    {"cdi_descriptor_outside", "cdi_v35_2336", ".cdi",
     [](bytes& b) { put32(b, b.size() - 4, 0x7FFFFFFF); },
     "the DiscJuggler descriptor lies outside the file"},
    {"cdi_no_start_mark", "cdi_v35_2336", ".cdi",
     [](bytes& b) { b[cdi_descriptor(b) + 4 + 4 + 2] = 7; },
     "a DiscJuggler track record lacks its start mark"},
    {"cdi_no_sessions", "cdi_v35_2336", ".cdi", [](bytes& b) { b[cdi_descriptor(b)] = 0; },
     "the DiscJuggler image has a wrong session count"},
    {"cdi_far_too_many_tracks", "cdi_v35_2336", ".cdi",
     [](bytes& b) { b[cdi_descriptor(b) + 3] = 0x7F; },
     "a DiscJuggler session has a wrong track count"},
    {"cdi_no_index_entries", "cdi_v35_2336", ".cdi",
     [](bytes& b) { b[cdi_after_name(b) + 19 + 4] = 0; },
     "a DiscJuggler track has a wrong index count"},
    {"cdi_zero_length", "cdi_v35_2336", ".cdi",
     [](bytes& b) { put32(b, cdi_after_name(b) + 19 + 4 + 2 + 4, 0); }, "the data track is empty"},
    {"cdi_unknown_mode", "cdi_v35_2336", ".cdi",
     [](bytes& b) { b[cdi_after_name(b) + 19 + 4 + 2 + 8 + 4 + 2] = 3; },
     "unknown DiscJuggler track mode"},
    {"cdi_unknown_sector_size", "cdi_v35_2336", ".cdi",
     [](bytes& b) {
       // The sum walks the record field by field and comes to 79 bytes past the name; the mode
       // changed in the case above lies at 39 by the same count.
       b[cdi_after_name(b) + 19 + 4 + 2 + 8 + 4 + 2 + 4 + 4 + 4 + 4 + 4 + 4 + 16] = 5;
     },
     "unknown DiscJuggler sector size"},
    {"cdi_truncated_track", "cdi_v35_2336", ".cdi",
     [](bytes& b) {
       // This field, 59 bytes past the name, is the track's total count of sectors. 160 is fewer
       // than the track needs, so it counts as cut short.
       put32(b, cdi_after_name(b) + 19 + 4 + 2 + 8 + 4 + 2 + 4 + 4 + 4 + 4 + 4, 160);
     },
     "a track of the image is cut short"},
    {"cdi_track_into_the_descriptor", "cdi_v35_2336", ".cdi",
     [](bytes& b) {
       const size_t total = cdi_after_name(b) + 19 + 4 + 2 + 8 + 4 + 2 + 4 + 4 + 4 + 4 + 4;
       // The same total made 10 sectors too large: the track would then reach beyond the point
       // where the descriptor begins.
       put32(b, total, get32(b, total) + 10);
     },
     "a DiscJuggler track runs into the descriptor"},
    {"cdi_dvd", "cdi_v4_2448", ".cdi",
     [](bytes& b) { b[cdi_after_name(b) + 19 + 4 + 4 + 2] = 0x38; },
     "DVD images are not supported"},
    // ECM
    {"ecm_reloaded", "ecm_mode1", ".ecm", [](bytes& b) { b[3] = 1; },
     "ECM Reloaded (ecmtool) files are not supported"},
    {"ecm_truncated", "ecm_mode1", ".ecm", [](bytes& b) { b.resize(b.size() / 2); },
     "the ECM file is cut short", source_outcome::unreadable},
    {"ecm_no_end_marker", "ecm_mode1", ".ecm", [](bytes& b) { b.erase(b.end() - 9, b.end()); },
     "the ECM file is cut short", source_outcome::unreadable},
    {"ecm_bytes_after_the_end", "ecm_mode1", ".ecm", [](bytes& b) { b.push_back(0); },
     "the ECM file has bytes after its end", source_outcome::unreadable},
    {"ecm_header_of_six_bytes", "ecm_mode1", ".ecm",
     [](bytes& b) {
       // Goes in right after the 4-byte magic, as the first record header. A set top bit says that
       // another header byte follows, so five 0xFF bytes carry the count into a sixth byte, more
       // than a 32-bit count can need.
       b.insert(b.begin() + 4, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
     },
     "the ECM file is damaged", source_outcome::unreadable},
    {"ecm_count_far_too_large", "ecm_mode1", ".ecm",
     [](bytes& b) {
       // A header keeps the type in its lowest two bits and the count less one in the rest, 5 bits
       // in the first byte and 7 in each later one. These bytes give type 0 and 0x7FFFFFFF, so
       // 2147483648 plain bytes, far more than the file holds.
       b.insert(b.begin() + 4, {0xFC, 0xFF, 0xFF, 0xFF, 0x1F});
     },
     "the ECM file is damaged", source_outcome::unreadable},
    {"ecm_inside_ecm", "ecm_mode1", ".ecm", [](bytes& b) { b = image_writers::ecm_encode(b); },
     "ECM inside ECM is not supported"},
    // Sectors
    {"form_2_data", "nrg_ner5_dao_2336", ".nrg",
     [](bytes& b) { b[166 * 2336 + 2] = b[166 * 2336 + 6] = 0x28; },
     "the data track is mode 2 form 2"},
};

// Needs no ImageTest: these cases only open the image and never read a file from it.
class ImageRefusalTest : public ::testing::TestWithParam<refusal> {};

TEST_P(ImageRefusalTest, NamesTheReason) {
  const refusal& r = GetParam();
  testing_support::temp_dir dir;
  const variant& v = named(r.variant_name);
  const fs::path given = image_writers::write_variant(v, files_disc(), dir.path());
  // The damaged file may be a companion of the one that is opened, such as the .mdf beside its
  // descriptor. If no file has the extension, the opened file itself is changed.
  fs::path changed = given;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().extension() == r.file) changed = entry.path();
  edit_file(changed, r.edit);
  disc_image disc;
  std::string why;
  EXPECT_EQ(open_disc_text(given, &disc, &why), r.outcome);
  EXPECT_EQ(why, r.why);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ImageRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The ECM checksum over the whole stream, when asked for: a changed payload
// byte that the index pass cannot see.
TEST(EcmVerifyTest, ChecksumCoversThePayload) {
  testing_support::temp_dir dir;
  const fs::path given = image_writers::write_variant(named("ecm_mode2"), files_disc(), dir.path());
  // Flips one bit in the middle of the file, which is sector data there and not a record header,
  // so the records still add up.
  edit_file(given, [](bytes& b) { b[b.size() / 2] ^= 0x01; });
  // The same damaged file is opened both ways: without the check it opens, with it the checksum
  // shows the change.
  for (bool verify : {false, true}) {
    SCOPED_TRACE(verify);
    run_state().ecm_check = verify;
    disc_image disc;
    std::string why;
    EXPECT_EQ(open_disc_text(given, &disc, &why),
              verify ? source_outcome::unreadable : source_outcome::opened);
    EXPECT_EQ(why, verify ? "ECM checksum mismatch" : "");
  }
  // run_state() is shared by the whole test program, so the flag is put back for the tests that
  // run after this one.
  run_state().ecm_check = false;
  // An untouched file passes the check.
  fs::create_directory(dir / "good");
  // A folder of its own keeps the untouched image apart from the damaged one.
  const fs::path good =
      image_writers::write_variant(named("ecm_mode1"), files_disc(), dir / "good");
  run_state().ecm_check = true;
  disc_image disc;
  std::string why;
  EXPECT_EQ(open_disc_text(good, &disc, &why), source_outcome::opened) << why;
  run_state().ecm_check = false;
}

// ECM damage that opening does not reach: the index finds it when a read
// goes that far, and the game file that lies there is unreadable while the
// files before it read whole. A file late on the disc reads whole too.
TEST_F(ImageTest, EcmDamageLateOnTheDiscFailsTheFileThere) {
  // The 400 sectors of PAD.DAT keep LATE.DAT far behind the directory and EARLY.DAT, so opening
  // and the first read stay clear of the damage.
  const bytes iso = build_iso({{"EARLY.DAT;1", pattern(3000, 3)},
                               {"PAD.DAT;1", pattern(400 * kSector, 4)},
                               {"LATE.DAT;1", pattern(5000, 5)}});
  const size_t record = record_of(iso, "LATE.DAT;1");
  // In an ISO 9660 directory record the extent's sector number starts at byte 2, low byte first.
  // Three of its four bytes are enough for a disc this small.
  const size_t late = iso[record + 2] | iso[record + 3] << 8 | iso[record + 4] << 16;
  // The inserted bytes stand where a record header is expected. In count_past_the_end they mean
  // type 1 with 26 count bits set, so 67108864 sectors, far beyond the disc; end_marker_early
  // holds the marker that normally closes the records.
  struct damage_case {
    const char* name;
    bytes inserted;  // between the records before LATE.DAT's first sector and the rest
    result_t late_read;
  } cases[] = {
      {"none", {}, 0},
      {"header_of_six_bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, -601},
      {"count_past_the_end", {0xFD, 0xFF, 0xFF, 0x7F}, -601},
      {"end_marker_early", {0xFC, 0xFF, 0xFF, 0xFF, 0x3F}, -601},
  };
  for (int mode : {1, 2}) {
    const bytes raw = image_writers::raw_sectors(iso, mode);
    // The raw image starts at sector 0, so LATE.DAT's sector number times the raw sector size is
    // the place to cut.
    const bytes first(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(late * kRawSector));
    const bytes rest(raw.begin() + static_cast<ptrdiff_t>(late * kRawSector), raw.end());
    for (const damage_case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      // Two encoded halves joined where the first's end marker was.
      bytes file = image_writers::ecm_encode(first);
      // The last 9 bytes are the 5-byte end marker and the 4-byte checksum; without them the
      // records can go on.
      file.resize(file.size() - 9);
      file.insert(file.end(), c.inserted.begin(), c.inserted.end());
      const bytes tail = image_writers::ecm_encode(rest);
      // Skips the second half's 4-byte magic and keeps its end marker and checksum. That checksum
      // was made from rest alone, so even the undamaged case relies on ecm_check being off.
      file.insert(file.end(), tail.begin() + 4, tail.end());
      const fs::path path = dir_ / (std::string(c.name) + std::to_string(mode) + ".ecm");
      write_file(path, file);
      use_disc(path);
      // Read before LATE.DAT, so the index has not yet come to the damage; it must succeed in the
      // damaged cases too.
      ASSERT_EQ(read("EARLY.DAT", 0, 3000, 0), 0);
      EXPECT_TRUE(std::equal(buffer_.begin(), buffer_.begin() + 3000, pattern(3000, 3).begin()));
      std::string printed;
      EXPECT_EQ(read("LATE.DAT", 0, 5000, 0, &printed), c.late_read) << printed;
      if (c.late_read == 0) {
        EXPECT_TRUE(std::equal(buffer_.begin(), buffer_.begin() + 5000, pattern(5000, 5).begin()));
      }
      // The text is the Japanese for "not found". A damaged file must be reported as unreadable,
      // never as missing.
      EXPECT_EQ(printed.find("見つかりません"), std::string::npos) << printed;
    }
  }
}

// A mode 2 record's type says the sector's form, whatever its subheader's
// submode says: a form 1 item flagged form 2 gets form 1's EDC and parity, a
// form 2 item flagged form 1 keeps its data, and neither depends on what was
// read before it.
TEST(EcmFormTest, RecordTypeSaysTheForm) {
  // 0x06 is type 2 with a stored count of 1, which means two items, since the count is kept less
  // one.
  bytes file = {'E', 'C', 'M', 0, 0x06};  // two items of mode 2 form 1
  // Each item is stored as 4 subheader bytes and 2048 data bytes. Byte 2 is the submode: 0x20
  // flags form 2 and 0x00 form 1, so the first item contradicts its record type and the second
  // agrees with it.
  for (uint8_t submode : {0x20, 0x00})
    for (size_t i = 0; i < 2052; ++i)
      file.push_back(i % 4 == 2 ? submode : static_cast<uint8_t>(i * 7 + submode));
  file.push_back(0x03);  // one item of mode 2 form 2, flagged form 1
  // A form 2 item is stored as 4 subheader bytes and 2324 data bytes.
  for (size_t i = 0; i < 2328; ++i) file.push_back(i % 4 == 2 ? 0 : static_cast<uint8_t>(i * 5));
  // The end marker and then four checksum bytes, which are plain zeros and not computed from the
  // data.
  for (uint8_t b : {0xFC, 0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0}) file.push_back(b);
  const size_t kItem = 2336;
  // Opens a new stream for each order, so nothing decoded for one order can help the next. Every
  // item is stored at its own place in out, which lets results of different orders be compared
  // directly.
  const auto decode = [&](std::vector<size_t> order) {
    reason why;
    std::unique_ptr<image_bytes> stream = open_ecm(memory_image_bytes(file), false, &why);
    bytes out(3 * kItem);
    if (stream == nullptr) {
      // ASSERT macros return without a value and cannot be used in a lambda that returns bytes, so
      // the failure is recorded and the zeroed buffer returned.
      ADD_FAILURE() << "the stream does not open";
      return out;
    }
    for (size_t item : order) {
      EXPECT_TRUE(stream->read(item * kItem, out.data() + item * kItem, kItem));
    }
    return out;
  };
  const bytes forward = decode({0, 1, 2});
  EXPECT_EQ(decode({1, 0, 2}), forward);
  EXPECT_EQ(decode({2, 1, 0}), forward);
  const auto le32 = [](const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  };
  for (size_t item : {0, 1}) {
    SCOPED_TRACE(item);
    const uint8_t* product = forward.data() + item * kItem;
    // A form 1 item decodes to 8 subheader bytes, 2048 data bytes, the EDC at 2056 and then
    // parity. The EDC covers the first 2056 bytes, and must do so for the item flagged form 2 as
    // well.
    EXPECT_EQ(le32(product + 2056), image_writers::edc(product, 2056));
  }
  const uint8_t* form2 = forward.data() + 2 * kItem;
  // The item's data starts in file after magic and first header (5), two items of 2052, the second
  // header (1) and the subheader (4), at 4114. All 2324 bytes must come through, with no parity
  // written over their end.
  EXPECT_TRUE(std::equal(form2 + 8, form2 + 2332, file.begin() + 5 + 2 * 2052 + 1 + 4));
  EXPECT_EQ(le32(form2 + 2332), image_writers::edc(form2, 2332));
}

// The writers' sectors against the reader's own EDC and parity code, and the
// ECM decoder's rebuild of every sector against the raw image it came from.
TEST(ImageWriterTest, EcmDecodesToTheRawImageByteForByte) {
  testing_support::temp_dir dir;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const bytes raw = image_writers::raw_sectors(files_disc(), mode);
    write_file(dir / "disc.ecm", image_writers::ecm_encode(raw));
    disc_image disc;
    std::string why;
    // With the check on, opening also compares the checksum of the whole decoded stream, in
    // addition to the byte comparison below.
    run_state().ecm_check = true;
    ASSERT_EQ(open_disc_text(dir / "disc.ecm", &disc, &why), source_outcome::opened) << why;
    run_state().ecm_check = false;
    // The size is that of the decoded image, not of the .ecm file. The loop below relies on it, as
    // its reads run up to raw.size().
    ASSERT_EQ(disc.sectors->file_size(), raw.size());
    // The last piece is cut to what remains, so no read goes past the end of the image or of this
    // buffer.
    bytes back(raw.size());
    // In odd pieces, so that reads start and end inside sectors and records.
    for (size_t at = 0; at < raw.size(); at += 1001)
      ASSERT_TRUE(disc.sectors->read_bytes(at, &back[at], std::min<size_t>(1001, raw.size() - at)));
    EXPECT_TRUE(back == raw);
  }
}

}  // namespace
