// Reading every track of a disc whole: the same disc stored in each way gives
// the digests of the BIN/CUE's own track files, hashed here by Python, and
// what the image carries is checked on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/run_context.h"
#include "disc/containers/archive.h"
#include "platform/work_crew.h"
#include "support/chd_writer.h"
#include "support/disc_builder.h"
#include "support/image_writers.h"
#include "support/run.h"
#include "texts/reasons.h"
#include "verify/whole_read.h"

namespace {

namespace fs = std::filesystem;
using testing_support::bytes;
using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;
using testing_support::write_text;

constexpr size_t kPregap = 150;  // the audio track's INDEX 00, stored in its file
constexpr size_t kAudio = 200;   // sectors after its INDEX 01

// Size, CRC-32, MD5 and SHA-1 as Python's hashlib and zlib give them.
std::string python_digest(const fs::path& file) {
  static const char* const kScript =
      "import hashlib, sys, zlib\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "print(len(d), '%08x' % zlib.crc32(d), hashlib.md5(d).hexdigest(), "
      "hashlib.sha1(d).hexdigest(), end='')\n";
  const auto result = testing_support::run_program(TESK_PYTHON, "", file.parent_path(), {},
                                                   {"-c", kScript, file.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

std::string hex(const uint8_t* data, size_t size) {
  std::string text;
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", data[i]);
    text += two;
  }
  return text;
}

std::string shown(const stream_digest& d) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", d.crc32);
  return std::to_string(d.size) + " " + crc + " " + hex(d.md5.data(), d.md5.size()) + " " +
         hex(d.sha1.data(), d.sha1.size());
}

std::vector<std::string> names(const std::vector<reason>& reasons) {
  std::vector<std::string> out;
  for (const reason& r : reasons) {
    std::string text = reason_name(r.id);
    if (r.number != 0) text.append(" ").append(std::to_string(r.number));
    if (!r.name.empty()) text.append(" ").append(r.name);
    if (r.cause != reason_id::none) text.append(" (").append(reason_name(r.cause)).append(")");
    out.push_back(text);
  }
  return out;
}

std::string msf(size_t frames) {
  char text[32];
  std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", frames / 4500, frames / 75 % 60,
                frames % 75);
  return text;
}

// A disc of a mode 1 data track and an audio track with a stored pregap, as
// one file per track, the BIN/CUE every other way of storing it is checked
// against.
struct reference_disc {
  temp_dir dir;
  bytes iso, data, audio;  // audio: pregap and track, as its track file holds them
  fs::path cue;
  std::string expected[2];

  reference_disc() {
    bytes payload = disc_builder::pattern(300 * 1024, 3);
    iso = disc_builder::build_iso({{"A.BIN;1", payload}});
    data = image_writers::raw_sectors(iso, 1);
    audio = disc_builder::pattern((kPregap + kAudio) * 2352, 9);
    write_file(dir / "t01.bin", data);
    write_file(dir / "t02.bin", audio);
    cue = dir / "split.cue";
    write_text(cue,
               "FILE \"t01.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
               "FILE \"t02.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n"
               "    INDEX 01 " +
                   msf(kPregap) + "\n");
    expected[0] = python_digest(dir / "t01.bin");
    expected[1] = python_digest(dir / "t02.bin");
  }

  // One file per track, but the audio track's pregap at the end of the data
  // track's file (its FILE line between INDEX 00 and INDEX 01).
  fs::path pregap_before() {
    bytes first = data;
    first.insert(first.end(), audio.begin(), audio.begin() + kPregap * 2352);
    write_file(dir / "p01.bin", first);
    write_file(dir / "p02.bin", bytes(audio.begin() + kPregap * 2352, audio.end()));
    write_text(dir / "pregap.cue",
               "FILE \"p01.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
               "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 " +
                   msf(data.size() / 2352) + "\nFILE \"p02.bin\" BINARY\n    INDEX 01 00:00:00\n");
    return dir / "pregap.cue";
  }

  // The whole disc in one file, its cue sheet cutting the tracks.
  fs::path one_file() {
    bytes all = data;
    all.insert(all.end(), audio.begin(), audio.end());
    write_file(dir / "one.bin", all);
    const size_t first = data.size() / 2352;
    write_text(dir / "one.cue",
               "FILE \"one.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
               "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 " +
                   msf(first) + "\n    INDEX 01 " + msf(first + kPregap) + "\n");
    return dir / "one.cue";
  }
};

source_digests digest(const fs::path& path, const std::string* entry = nullptr) {
  source_digests out;
  digest_source(path, entry, &out);
  return out;
}

// One way of storing a disc: what the user gives, the kind it is read as
// (nullptr: not looked at) and, for one track, the digest expected.
struct way {
  const char* name;
  fs::path source;
  const char* kind;
  const std::string* expected = nullptr;
};

class TrackDigest : public testing::Test {
protected:
  void SetUp() override {
    if (!track_digests_built()) GTEST_SKIP() << "nettle-dev not found: no MD5 and SHA-1";
  }
};

// A build without the hashes says so for any source, as unreadable.
TEST(TrackDigestNotBuilt, SaysItIsNotSupported) {
  if (track_digests_built()) GTEST_SKIP() << "this build has nettle's MD5 and SHA-1";
  temp_dir dir;
  write_file(dir / "disc.iso", disc_builder::build_iso({{"A.BIN;1", bytes(4096, 1)}}));
  const source_digests out = digest(dir / "disc.iso");
  EXPECT_EQ(out.outcome, source_outcome::unreadable);
  EXPECT_EQ(out.why.id, reason_id::digests_not_built);
  EXPECT_TRUE(out.tracks.empty());
}

// Each way of storing the two-track disc gives the track files' digests.
TEST_F(TrackDigest, EveryTrackAsTheTrackFilesHoldIt) {
  reference_disc disc;
  std::vector<way> ways = {{"one file per track", disc.cue, "cue"},
                           {"one file", disc.one_file(), "cue"},
                           {"pregap in the file before", disc.pregap_before(), "cue"}};
  if (!chd_writer::chdman().empty()) {
    // chdman's default codecs for CD images, then two of them alone.
    for (const char* codecs : {"cdlz,cdzl,cdfl", "cdlz,cdfl"}) {
      if (!chd_writer::missing_codec(codecs).empty()) continue;
      const fs::path chd = disc.dir / (std::string(codecs) + ".chd");
      chd_writer::createcd(disc.cue, chd, codecs, 8);
      ways.push_back({codecs, chd, "chd"});
    }
  }
  for (const way& w : ways) {
    SCOPED_TRACE(w.name);
    const source_digests out = digest(w.source);
    ASSERT_EQ(out.outcome, source_outcome::opened) << reason_text(out.why);
    EXPECT_STREQ(out.kind, w.kind);
    ASSERT_EQ(out.tracks.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const track_digest& t = out.tracks[i];
      EXPECT_EQ(t.number, static_cast<uint32_t>(i + 1));
      EXPECT_EQ(t.audio, i == 1);
      EXPECT_EQ(t.mode, i == 0 ? 1u : 0u);
      EXPECT_EQ(t.sector_size, 2352u);
      EXPECT_EQ(shown(t.digest), disc.expected[i]);
    }
    EXPECT_EQ(names(out.carried_failures), std::vector<std::string>{});
    EXPECT_EQ(out.has_cue_sheet, std::string(w.kind) == "cue");
    if (out.has_cue_sheet) {
      EXPECT_EQ(shown(out.cue_sheet), python_digest(w.source));
    }
  }
}

// On a crew the caller keeps, threads or none (every task then runs in the
// reading thread), the digests are the same.
TEST_F(TrackDigest, SameOnTheCallersCrew) {
  reference_disc disc;
  std::vector<fs::path> sources = {disc.one_file()};
  if (!chd_writer::chdman().empty() && chd_writer::missing_codec("cdlz,cdzl,cdfl").empty()) {
    chd_writer::createcd(disc.cue, disc.dir / "disc.chd", "cdlz,cdzl,cdfl", 8);
    sources.push_back(disc.dir / "disc.chd");
  }
  for (unsigned workers : {0u, 3u}) {
    work_crew crew(workers);
    for (const fs::path& source : sources) {
      SCOPED_TRACE(source.filename().string() + " on " + std::to_string(workers) + " workers");
      source_digests out;
      ASSERT_EQ(digest_source(source, nullptr, &out, crew), source_outcome::opened);
      ASSERT_EQ(out.tracks.size(), 2u);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(shown(out.tracks[i].digest), disc.expected[i]);
    }
  }
}

// Loose sectors of other sizes, over more than one chunk of reading: 2448
// and 2336-byte sectors (whose size does not divide the chunk) keep their
// 2352 first bytes, or all of them.
TEST_F(TrackDigest, LooseSectorsOverManyChunks) {
  temp_dir dir;
  const bytes iso = disc_builder::build_iso({{"A.BIN;1", disc_builder::pattern(2100 * 2048, 11)}});
  for (const char* name : {"raw_2448_mode1", "raw_2336"}) {
    SCOPED_TRACE(name);
    const image_writers::variant& v = *std::find_if(
        image_writers::kVariants.begin(), image_writers::kVariants.end(),
        [name](const image_writers::variant& v) { return std::string(v.name) == name; });
    const fs::path folder = dir / name;
    fs::create_directories(folder);
    const fs::path source = image_writers::write_variant(v, iso, folder);
    const bytes image = read_file(image_writers::data_file(v, folder));
    const uint32_t keep = std::min<uint32_t>(v.stride, 2352);
    bytes track;
    for (size_t at = 0; at + v.stride <= image.size(); at += v.stride)
      track.insert(track.end(), image.begin() + at, image.begin() + at + keep);
    write_file(folder / "track", track);
    const source_digests out = digest(source);
    ASSERT_EQ(out.outcome, source_outcome::opened) << reason_text(out.why);
    ASSERT_EQ(out.tracks.size(), 1u);
    EXPECT_EQ(out.tracks[0].sector_size, keep);
    EXPECT_EQ(shown(out.tracks[0].digest), python_digest(folder / "track"));
  }
}

// A disc of audio alone has no volume to open, and its tracks all the same.
TEST_F(TrackDigest, AudioTracksAlone) {
  reference_disc disc;
  write_text(disc.dir / "audio.cue",
             "FILE \"t02.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
             "    INDEX 01 " +
                 msf(kPregap) + "\n");
  const source_digests out = digest(disc.dir / "audio.cue");
  ASSERT_EQ(out.outcome, source_outcome::opened) << reason_text(out.why);
  EXPECT_STREQ(out.kind, "cue");
  ASSERT_EQ(out.tracks.size(), 1u);
  EXPECT_TRUE(out.tracks[0].audio);
  EXPECT_EQ(shown(out.tracks[0].digest), disc.expected[1]);
  // A text that is no cue sheet stays no disc.
  write_text(disc.dir / "notes.txt", "FILE nothing here\n");
  EXPECT_EQ(digest(disc.dir / "notes.txt").outcome, source_outcome::not_disc);
}

// Images of one data track: its digest is the raw track's (or the ISO's).
TEST_F(TrackDigest, OneDataTrack) {
  reference_disc disc;
  write_file(disc.dir / "disc.iso", disc.iso);
  const std::string iso = python_digest(disc.dir / "disc.iso");
  write_file(disc.dir / "disc.bin", disc.data);
  write_file(disc.dir / "disc.bin.ecm", image_writers::ecm_encode(disc.data));
  // Cooked sectors stay cooked: the track is the ISO image.
  std::vector<way> ways = {{"ISO", disc.dir / "disc.iso", "iso", &iso},
                           {"raw", disc.dir / "disc.bin", "bin", &disc.expected[0]},
                           {"ECM", disc.dir / "disc.bin.ecm", "ecm", &disc.expected[0]}};
  if (!chd_writer::chdman().empty() && chd_writer::missing_codec("cdlz,cdzl,cdfl").empty()) {
    // A CHD of the ISO image stores the user data alone: its sectors are
    // rebuilt whole, as the raw track file holds them.
    chd_writer::createcd(disc.dir / "disc.iso", disc.dir / "iso.chd", "cdlz,cdzl,cdfl", 8);
    ways.push_back({"CHD of the ISO image", disc.dir / "iso.chd", "chd", &disc.expected[0]});
  }
  for (const image_writers::variant& v : image_writers::kVariants) {
    if (v.mode != 1 || v.tracks != image_writers::audio::none) continue;
    const fs::path folder = disc.dir / v.name;
    fs::create_directories(folder);
    ways.push_back({v.name, image_writers::write_variant(v, disc.iso, folder), nullptr,
                    v.stride == 2048 ? &iso : &disc.expected[0]});
  }
  for (const way& w : ways) {
    SCOPED_TRACE(w.name);
    const source_digests out = digest(w.source);
    ASSERT_EQ(out.outcome, source_outcome::opened) << reason_text(out.why);
    if (w.kind != nullptr) {
      EXPECT_STREQ(out.kind, w.kind);
    }
    ASSERT_EQ(out.tracks.size(), 1u);
    EXPECT_EQ(shown(out.tracks[0].digest), *w.expected);
    EXPECT_EQ(names(out.carried_failures), std::vector<std::string>{});
  }
}

// A zip that holds file alone, by Python's zipfile.
void zip_one(const fs::path& file, const fs::path& zip) {
  const auto made = testing_support::run_program(
      TESK_PYTHON, "", file.parent_path(), {},
      {"-c",
       "import os, sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)"
       ".write(sys.argv[2], os.path.basename(sys.argv[2]))",
       zip.string(), file.string()});
  ASSERT_EQ(made.status, 0) << made.err;
}

// A disc inside a zip: its image's tracks, read from the archive.
TEST_F(TrackDigest, DiscInsideAZip) {
  if (!archives_supported()) GTEST_SKIP() << "libarchive-dev not found: no archives read";
  reference_disc disc;
  write_file(disc.dir / "disc.bin", disc.data);
  const fs::path zip = disc.dir / "disc.zip";
  zip_one(disc.dir / "disc.bin", zip);
  const source_digests out = digest(zip);
  ASSERT_EQ(out.outcome, source_outcome::opened) << reason_text(out.why);
  ASSERT_EQ(out.tracks.size(), 1u);
  EXPECT_EQ(shown(out.tracks[0].digest), disc.expected[0]);
  // A CHD inside an archive is opened by its data track alone: it says its
  // tracks are not read rather than give a track that matches nothing.
  if (chd_writer::chdman().empty() || !chd_writer::missing_codec("cdlz,cdzl,cdfl").empty()) return;
  chd_writer::createcd(disc.cue, disc.dir / "disc.chd", "cdlz,cdzl,cdfl", 8);
  const fs::path chd_zip = disc.dir / "chd.zip";
  zip_one(disc.dir / "disc.chd", chd_zip);
  const source_digests in_zip = digest(chd_zip);
  EXPECT_EQ(in_zip.outcome, source_outcome::unreadable);
  EXPECT_EQ(in_zip.why.id, reason_id::archive_chd_tracks);
}

// A byte changed in one track changes that track's digest alone; a data
// sector's change is caught by its EDC, and mended by its parity where one
// byte is wrong.
TEST_F(TrackDigest, ChangedByteNamesItsTrack) {
  struct change {
    const char* name;
    int track;                  // 0 data, 1 audio
    std::vector<size_t> bytes;  // offsets in that track's file
    std::vector<std::string> failures, repairs;
  };
  const size_t sector = 20 * 2352;
  std::vector<size_t> run;  // more bytes of one sector than its parity mends
  for (size_t at = sector + 16; at < sector + 616; ++at) run.push_back(at);
  const std::vector<change> changes = {
      {"audio byte", 1, {kPregap * 2352 + 1001}, {}, {}},
      {"data byte, mended", 0, {sector + 100}, {}, {"sector_repaired 20"}},
      {"data sector beyond mending", 0, run, {"sector_edc_failed 20"}, {}},
  };
  for (const change& c : changes) {
    SCOPED_TRACE(c.name);
    reference_disc disc;
    bytes& track = c.track == 0 ? disc.data : disc.audio;
    for (size_t at : c.bytes) track[at] ^= 0x5A;
    write_file(disc.dir / (c.track == 0 ? "t01.bin" : "t02.bin"), track);
    const source_digests out = digest(disc.cue);
    ASSERT_EQ(out.outcome, source_outcome::opened) << reason_text(out.why);
    ASSERT_EQ(out.tracks.size(), 2u);
    EXPECT_NE(shown(out.tracks[c.track].digest), disc.expected[c.track]);
    EXPECT_EQ(shown(out.tracks[1 - c.track].digest), disc.expected[1 - c.track]);
    EXPECT_EQ(names(out.carried_failures), c.failures);
    EXPECT_EQ(names(out.repairs), c.repairs);
  }
}

// What the image carries and fails is told, the tracks digested all the same.
TEST_F(TrackDigest, CarriedChecksThatFail) {
  reference_disc disc;
  struct damage {
    const char* name;
    fs::path source;
    std::vector<std::string> failures;
  };
  std::vector<damage> damages;
  {  // a track file missing, another cut short
    bytes cut(disc.audio.begin(), disc.audio.end() - 1000);
    write_file(disc.dir / "cut.bin", cut);
    write_text(disc.dir / "gone.cue",
               "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
               "FILE \"cut.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
    damages.push_back({"track files missing and short",
                       disc.dir / "gone.cue",
                       {"cue_track_missing gone.bin", "cue_track_short cut.bin"}});
  }
  {  // a descriptor's data file that ends before its last track does
    const image_writers::variant& v = *std::find_if(
        image_writers::kVariants.begin(), image_writers::kVariants.end(),
        [](const image_writers::variant& v) { return std::string(v.name) == "ccd_audio_after"; });
    const fs::path folder = disc.dir / v.name;
    fs::create_directories(folder);
    const fs::path source = image_writers::write_variant(v, disc.iso, folder);
    fs::resize_file(image_writers::data_file(v, folder),
                    fs::file_size(image_writers::data_file(v, folder)) - 5 * 2352);
    damages.push_back({"data file short", source, {"data_file_short"}});
  }
  {  // an ECM file whose checksum is wrong
    bytes ecm = image_writers::ecm_encode(disc.data);
    ecm[ecm.size() - 1] ^= 1;
    write_file(disc.dir / "bad.bin.ecm", ecm);
    damages.push_back({"ECM checksum", disc.dir / "bad.bin.ecm", {"ecm_checksum"}});
  }
  if (!chd_writer::chdman().empty() && chd_writer::missing_codec("cdlz,cdzl,cdfl").empty()) {
    const fs::path chd = disc.dir / "disc.chd";
    chd_writer::createcd(disc.cue, chd, "cdlz,cdzl,cdfl", 8);
    const bytes whole = read_file(chd);
    struct field {
      const char* name;
      size_t at;
      const char* failure;
    };
    for (const field& f : {field{"CHD data SHA-1", 64, "chd_raw_sha1_differs"},
                           field{"CHD overall SHA-1", 84, "chd_sha1_differs"}}) {
      bytes changed = whole;
      changed[f.at + 7] ^= 1;
      const fs::path path = disc.dir / (std::string(f.failure) + ".chd");
      write_file(path, changed);
      damages.push_back({f.name, path, {f.failure}});
    }
  }
  if (chd_writer::missing_codec(chd_writer::kWriterCodec).empty()) {
    // A hunk of random bytes is stored as it is, under its CRC: one byte of
    // it changed in the file fails that CRC.
    chd_writer::content c = chd_writer::from_iso(disc.iso, 8);
    std::mt19937 random(7);
    for (uint8_t& b : c.hunks[3]) b = static_cast<uint8_t>(random());
    bytes file = chd_writer::write_chd(c);
    const auto at =
        std::search(file.begin(), file.end(), c.hunks[3].begin(), c.hunks[3].begin() + 64);
    ASSERT_NE(at, file.end());
    at[100] ^= 1;
    write_file(disc.dir / "crc.chd", file);
    damages.push_back(
        {"CHD hunk CRC", disc.dir / "crc.chd", {"chd_hunk_damaged 3 (chd_hunk_crc)"}});
  }
  for (const damage& d : damages) {
    SCOPED_TRACE(d.name);
    const source_digests out = digest(d.source);
    EXPECT_EQ(out.outcome, source_outcome::opened) << reason_text(out.why);
    EXPECT_EQ(names(out.carried_failures), d.failures);
  }
}

// The whole read tells the progress line each track in turn, up to all of it.
TEST_F(TrackDigest, TellsHowFarTheReadHasCome) {
  struct recorder final : output_aside {
    std::vector<std::string> told;
    void hide() override {}
    void restore() override {}
    void show_tracks(unsigned track, unsigned tracks, unsigned percent) override {
      told.push_back(std::to_string(track) + "/" + std::to_string(tracks) + " " +
                     std::to_string(percent));
    }
  } heard;
  reference_disc disc;
  run_state().aside = &heard;
  const source_digests out = digest(disc.cue);
  run_state().aside = nullptr;
  ASSERT_EQ(out.outcome, source_outcome::opened);
  // Each track's steps rise to 100%, track 1 before track 2.
  ASSERT_FALSE(heard.told.empty());
  EXPECT_EQ(heard.told.back(), "2/2 100");
  const auto end_of_first = std::find(heard.told.begin(), heard.told.end(), "1/2 100");
  ASSERT_NE(end_of_first, heard.told.end());
  EXPECT_TRUE(std::all_of(heard.told.begin(), end_of_first,
                          [](const std::string& s) { return s.rfind("1/2 ", 0) == 0; }));
}

// The older formats' images, every variant the test writers make: each
// track as a track file holds it, cut from the image's data file by the
// layout the writers give (tracks back to back, each after a stored pregap
// where the format keeps one; the first track's pregap in no track file).
TEST_F(TrackDigest, EveryTrackOfTheOlderFormats) {
  using image_writers::audio;
  using image_writers::family;
  temp_dir dir;
  const bytes iso = disc_builder::build_iso({{"A.BIN;1", disc_builder::pattern(64 * 1024, 5)}});
  for (const image_writers::variant& v : image_writers::kVariants) {
    if (v.kind == family::loose || v.kind == family::ecm) continue;
    SCOPED_TRACE(v.name);
    const fs::path folder = dir / v.name;
    fs::create_directories(folder);
    const fs::path source = image_writers::write_variant(v, iso, folder);
    const bytes image = v.file_per_track ? bytes() : read_file(image_writers::data_file(v, folder));
    const bool pregaps = v.kind == family::cdi || (v.kind == family::nrg && !v.tao);
    struct part {
      bool audio;
      size_t sectors;
    };
    std::vector<part> parts = {{false, iso.size() / 2048}};
    if (v.tracks == audio::before)
      parts.insert(parts.begin(), {true, image_writers::kAudioSectors});
    if (v.tracks == audio::after) parts.push_back({true, image_writers::kAudioSectors});
    // CloneCD's [TRACK n] sections put each later track's INDEX 0 30 sectors
    // before its INDEX 1, over the track before it.
    const size_t index0 = v.kind == family::ccd ? 30 : 0;
    std::vector<std::string> expected;
    size_t at = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (v.file_per_track) {  // each file is its track
        expected.push_back(
            python_digest(folder / ("disc (Track " + std::to_string(i + 1) + ").mdf")));
        continue;
      }
      const uint32_t stride = parts[i].audio ? std::max<uint32_t>(v.stride, 2352) : v.stride;
      const uint32_t keep = stride == 2048 || stride == 2336 ? stride : 2352;
      size_t sectors = parts[i].sectors;
      if (pregaps && i == 0) at += 150 * size_t{stride};
      if (pregaps && i > 0) sectors += 150;
      if (i > 0) sectors += index0;
      if (i + 1 < parts.size()) sectors -= index0;
      bytes track;
      for (size_t n = 0; n < sectors; ++n, at += stride)
        track.insert(track.end(), image.begin() + at, image.begin() + at + keep);
      const fs::path file = folder / ("track" + std::to_string(i + 1));
      write_file(file, track);
      expected.push_back(python_digest(file));
    }

    const source_digests out = digest(source);
    EXPECT_EQ(out.outcome, source_outcome::opened) << reason_text(out.why);
    EXPECT_EQ(out.tracks.size(), parts.size());
    for (size_t i = 0; i < std::min(parts.size(), out.tracks.size()); ++i) {
      EXPECT_EQ(out.tracks[i].number, i + 1);
      EXPECT_EQ(out.tracks[i].audio, parts[i].audio);
      EXPECT_EQ(shown(out.tracks[i].digest), expected[i]) << "track " << i + 1;
    }
    EXPECT_EQ(names(out.carried_failures), std::vector<std::string>{});
  }
}

}  // namespace
