// Discs inside archives made at test time (Python's zipfile and tarfile,
// 7-Zip's 7zz): each layout and method gives the pictures of the plain
// disc, byte for byte; several discs go each into a subfolder of its own;
// hostile archives are refused or damaged with their reasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/chd_writer.h"
#include "support/disc_builder.h"
#include "support/group_run.h"
#include "support/run.h"
#include "support/temp_files.h"

using namespace disc_builder;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const char* const kPythonKinds[] = {"zip-stored", "zip-deflate", "zip-bzip2", "zip-lzma", "tar",
                                    "tar.gz",     "tar.bz2",     "tar.xz",    "tar.zst"};

struct seven_zip_kind {
  const char* name;
  std::vector<std::string> options;
};
const seven_zip_kind kSevenZipKinds[] = {
    {"7z-lzma2-solid", {}},
    {"7z-lzma-not-solid", {"-m0=LZMA", "-ms=off"}},
    {"7z-ppmd", {"-m0=PPMd"}},
    {"7z-bcj-lzma2", {"-mf=BCJ"}},
};

// Why a test cannot run here; empty when it can.
std::string missing_tools(bool seven_zip) {
#ifndef TESK_ARCHIVES
  static_cast<void>(seven_zip);
  return "this build reads no archives: install libarchive-dev";
#else
  if (find_program("python3").empty()) return "python3 not found: install python3";
  if (seven_zip && find_program("7zz").empty()) return "7zz not found: install 7zip";
  return {};
#endif
}

#define SKIP_WITHOUT(seven_zip)                           \
  do {                                                    \
    const std::string missing = missing_tools(seven_zip); \
    if (!missing.empty()) GTEST_SKIP() << missing;        \
  } while (0)

// Archives folder into out as kind (a Python kind, or a 7z one's options).
void make_archive(const std::string& kind, const fs::path& out, const fs::path& folder,
                  const char* order = "fwd") {
  for (const seven_zip_kind& k : kSevenZipKinds) {
    if (kind != k.name) continue;
    std::vector<std::string> argv = {find_program("7zz").string(), "a", "-t7z", "-bd", "-bso0"};
    argv.insert(argv.end(), k.options.begin(), k.options.end());
    argv.insert(argv.end(), {out.string(), "."});
    const run_result r = run_command(argv, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    return;
  }
  if (kind == "tar.zst") {
    // Python's tarfile writes no Zstandard: the zstd program compresses its tar.
    make_archive("tar", out.string() + ".tar", folder, order);
    const run_result r = run_command(
        {find_program("zstd").string(), "-q", "-f", out.string() + ".tar", "-o", out.string()},
        folder);
    ASSERT_EQ(r.status, 0) << r.err;
    return;
  }
  const run_result r = run_command({find_program("python3").string(),
                                    std::string(TESK_SOURCE_DIR) + "/tests/support/make_archive.py",
                                    kind, out.string(), folder.string(), order},
                                   folder);
  ASSERT_EQ(r.status, 0) << r.err;
}

// Flips one byte of the file at position.
void flip(const fs::path& file, size_t position) {
  bytes data = read_file(file);
  data.at(position) ^= 0x5A;
  write_file(file, data);
}

struct cli_run {
  run_result result;
  std::map<std::string, bytes> pictures;
};

// The command line on the sources, writing into a fresh folder.
cli_run run_cli(const fs::path& work, const std::vector<std::string>& sources) {
  static int runs = 0;
  const fs::path out = work / ("out" + std::to_string(++runs));
  std::vector<std::string> args = {"-q", "-o", out.string()};
  args.insert(args.end(), sources.begin(), sources.end());
  cli_run r{run_program(TESK_EXE, "", work, {}, args), {}};
  r.pictures = files_below(out);
  return r;
}

// How a disc is laid out inside its archive.
enum class layout { iso, raw_mode2, cue_one_file, cue_per_track, cue_in_folder, root, subfolder };
struct laid_out {
  const char* name;
  layout how;
};
const laid_out kLayouts[] = {
    {"iso", layout::iso},
    {"raw-mode2", layout::raw_mode2},
    {"cue-one-file", layout::cue_one_file},
    {"cue-per-track", layout::cue_per_track},
    {"cue-in-a-folder", layout::cue_in_folder},
    {"folder-at-root", layout::root},
    {"folder-in-a-subfolder", layout::subfolder},
};

void copy_folder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

// Puts the disc (its folder and its ISO image) into stage as how lays it out.
void stage_disc(layout how, const fs::path& disc, const bytes& iso, const fs::path& stage) {
  fs::create_directories(stage);
  switch (how) {
    case layout::iso:
      write_file(stage / "Game.iso", iso);
      break;
    case layout::raw_mode2:
      write_disc(disc_format::raw_mode2, iso, stage);
      break;
    case layout::cue_one_file:
      write_disc(disc_format::cue_one_file, iso, stage);
      break;
    case layout::cue_per_track:
      write_disc(disc_format::cue_per_track, iso, stage);
      break;
    case layout::cue_in_folder:
      fs::create_directories(stage / "CD");
      write_disc(disc_format::cue_one_file, iso, stage / "CD");
      break;
    case layout::root:
      copy_folder(disc, stage);
      break;
    case layout::subfolder:
      copy_folder(disc, stage / "GAME");
      break;
  }
}

#ifdef TESK_SAMPLE_DISC_EXE
class ArchiveRunTest : public testing::Test {
protected:
  void SetUp() override {
    iso_ = sample_iso(work_.path(), &disc_);
    reference_ = run_cli(work_.path(), {disc_.string()});
    ASSERT_EQ(reference_.result.status, 0) << reference_.result.err;
    ASSERT_FALSE(reference_.pictures.empty());
  }

  // The disc laid out as how, archived as kind: the pictures of the plain
  // disc, straight into the output folder.
  void expect_plain_pictures(const std::string& kind, layout how, const char* order) {
    const fs::path stage = work_ / ("stage-" + std::to_string(++count_));
    stage_disc(how, disc_, iso_, stage);
    const fs::path archive = work_ / ("disc" + std::to_string(count_) + ".archive");
    make_archive(kind, archive, stage, order);
    const cli_run r = run_cli(work_.path(), {archive.string()});
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_TRUE(r.pictures == reference_.pictures) << r.pictures.size() << " pictures";
  }

  temp_dir work_;
  fs::path disc_;
  bytes iso_;
  cli_run reference_;
  int count_ = 0;
};

TEST_F(ArchiveRunTest, EveryLayoutInAZipGivesThePlainPictures) {
  SKIP_WITHOUT(false);
  for (const laid_out& l : kLayouts) {
    // Cue sheets listed before their tracks, and after them.
    for (const char* order : {"fwd", "rev"}) {
      SCOPED_TRACE(std::string(l.name) + " " + order);
      expect_plain_pictures("zip-deflate", l.how, order);
    }
  }
}

TEST_F(ArchiveRunTest, EveryMethodGivesThePlainPictures) {
  SKIP_WITHOUT(false);
  for (const char* kind : kPythonKinds) {
    if (std::string(kind) == "tar.zst" && find_program("zstd").empty()) {
      std::printf("skipped tar.zst: zstd not found: install zstd\n");
      continue;
    }
    for (layout how : {layout::cue_per_track, layout::subfolder}) {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(static_cast<int>(how)));
      expect_plain_pictures(kind, how, "fwd");
    }
  }
}

TEST_F(ArchiveRunTest, EverySevenZipMethodGivesThePlainPictures) {
  SKIP_WITHOUT(true);
  for (const seven_zip_kind& k : kSevenZipKinds) {
    for (layout how : {layout::iso, layout::cue_one_file, layout::root}) {
      SCOPED_TRACE(std::string(k.name) + " " + std::to_string(static_cast<int>(how)));
      expect_plain_pictures(k.name, how, "fwd");
    }
  }
}

// A member larger than is ever read whole, its game files at its end:
// read in place, the pictures are the plain disc's; a byte changed where no
// run reads fails the member's check at its end, which is read before any
// picture is written.
TEST_F(ArchiveRunTest, ALargeMemberIsReadInPlaceAndCheckedToItsEnd) {
  SKIP_WITHOUT(false);
  std::vector<iso_file> files = {{"0PADDING.DAT;1", pattern(20 * 1024 * 1024, 5)}};
  for (const auto& entry : fs::directory_iterator(disc_))
    files.push_back({entry.path().filename().string() + ";1", read_file(entry.path())});
  std::sort(files.begin(), files.end(),
            [](const iso_file& a, const iso_file& b) { return a.id < b.id; });
  iso_ = build_iso(files);
  struct large_case {
    const char* kind;
    layout how;
  };
  for (const large_case& c :
       {large_case{"zip-deflate", layout::iso}, large_case{"zip-stored", layout::cue_one_file},
        large_case{"tar.gz", layout::iso}, large_case{"7z-lzma2-solid", layout::iso}}) {
    SCOPED_TRACE(c.kind);
    if (std::string(c.kind).starts_with("7z") && !missing_tools(true).empty()) continue;
    expect_plain_pictures(c.kind, c.how, "fwd");
  }
  // A CHD's hunks in place of sectors.
  if (!chd_writer::chdman().empty()) {
    write_file(work_ / "large.iso", iso_);
    fs::create_directories(work_ / "chd");
    chd_writer::createcd(work_ / "large.iso", work_ / "chd" / "Game.chd", "cdzl", 8);
    make_archive("zip-stored", work_ / "chd.zip", work_ / "chd");
    const cli_run r = run_cli(work_.path(), {(work_ / "chd.zip").string()});
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_TRUE(r.pictures == reference_.pictures) << r.pictures.size() << " pictures";
  }

  stage_disc(layout::iso, disc_, iso_, work_ / "damaged");
  make_archive("zip-stored", work_ / "damaged.zip", work_ / "damaged");
  flip(work_ / "damaged.zip", 30 + 8 + 1024 * 1024);  // in the padding
  const cli_run r = run_cli(work_.path(), {(work_ / "damaged.zip").string()});
  EXPECT_EQ(r.result.status, 1);
  EXPECT_NE(r.result.err.find("the archive's member 'Game.iso' is damaged"), std::string::npos)
      << r.result.err;
  EXPECT_TRUE(r.pictures.empty()) << r.pictures.size() << " pictures";
}

// Several discs in one archive go each into the subfolder of its entry's
// name; archives in a playlist (its "file|label" lines too) each into the
// subfolder of the archive's.
TEST_F(ArchiveRunTest, SeveralDiscsAndPlaylistsOfArchivesTakeSubfolders) {
  SKIP_WITHOUT(false);
  const fs::path set = work_ / "set";
  fs::create_directories(set / "sub");
  fs::rename(write_disc(disc_format::cue_per_track, iso_, set), set / "Disc 1.cue");
  write_file(set / "sub" / "Disc 2.iso", iso_);
  make_archive("zip-deflate", work_ / "set.zip", set);
  const cli_run several =
      run_cli(work_.path(), {"--report=several.json", (work_ / "set.zip").string()});
  EXPECT_EQ(several.result.status, 0) << several.result.err;
  std::map<std::string, bytes> expected;
  for (const char* folder : {"Disc 1/", "Disc 2/"}) {
    for (const auto& [name, data] : reference_.pictures) expected[folder + name] = data;
  }
  EXPECT_TRUE(several.pictures == expected) << several.pictures.size() << " pictures";

  stage_disc(layout::iso, disc_, iso_, work_ / "a");
  make_archive("zip-deflate", work_ / "Game (Disc 1).zip", work_ / "a");
  stage_disc(layout::root, disc_, iso_, work_ / "b");
  make_archive("tar.gz", work_ / "Game (Disc 2).tar.gz", work_ / "b");
  write_text(work_ / "set.m3u", "Game (Disc 1).zip|Game, first disc\nGame (Disc 2).tar.gz\n");
  const cli_run listed =
      run_cli(work_.path(), {"--report=listed.json", (work_ / "set.m3u").string()});
  EXPECT_EQ(listed.result.status, 0) << listed.result.err;
  expected.clear();
  for (const char* folder : {"Game (Disc 1)/", "Game (Disc 2)/"}) {
    for (const auto& [name, data] : reference_.pictures) expected[folder + name] = data;
  }
  EXPECT_TRUE(listed.pictures == expected) << listed.pictures.size() << " pictures";

  // Each folder of game files is a disc of its own, a folder inside one of
  // them part of it; its subfolder is the folder's own name.
  const fs::path folders = work_ / "folders";
  copy_folder(disc_, folders / "Disc A");
  copy_folder(disc_, folders / "more" / "Disc B");
  fs::create_directories(folders / "Disc A" / "EXTRA");
  write_text(folders / "Disc A" / "EXTRA" / "notes.txt", "not a disc of its own\n");
  make_archive("zip-deflate", work_ / "folders.zip", folders);
  const cli_run in_folders = run_cli(work_.path(), {(work_ / "folders.zip").string()});
  EXPECT_EQ(in_folders.result.status, 0) << in_folders.result.err;
  expected.clear();
  for (const char* folder : {"Disc A/", "Disc B/"}) {
    for (const auto& [name, data] : reference_.pictures) expected[folder + name] = data;
  }
  EXPECT_TRUE(in_folders.pictures == expected) << in_folders.pictures.size() << " pictures";

  // The report names each disc's archive, its kind and the disc's entry.
  const std::string zip = (work_ / "set.zip").string();
  const bytes several_json = read_file(work_ / "several.json");
  const std::string several_report(several_json.begin(), several_json.end());
  for (const char* entry : {"Disc 1.cue", "sub/Disc 2.iso"}) {
    EXPECT_NE(several_report.find(R"("container":{"kind":"zip","path":")" + zip + R"(","entry":")" +
                                  entry + '"'),
              std::string::npos)
        << several_report;
  }
  const bytes listed_json = read_file(work_ / "listed.json");
  const std::string listed_report(listed_json.begin(), listed_json.end());
  for (const std::string& container :
       {R"("kind":"zip","path":")" + (work_ / "Game (Disc 1).zip").string() +
            R"(","entry":"Game.iso"})",
        R"("kind":"gzip","path":")" + (work_ / "Game (Disc 2).tar.gz").string() +
            R"(","entry":""})"}) {
    EXPECT_NE(listed_report.find(container), std::string::npos) << listed_report;
  }
}

// The dialogue with its drive mapped to an archive reads what the image gives.
// Entry names beyond ASCII name their subfolders as they stand, in every
// kind of archive and whatever the locale: a zip's and a 7z's names are
// UTF-8 or UTF-16 inside, not the locale's.
TEST_F(ArchiveRunTest, NamesBeyondAsciiNameTheirSubfolders) {
  SKIP_WITHOUT(true);
  const fs::path set = work_ / "named";
  fs::create_directories(set);
  write_file(set / "\u30C7\u30A3\u30B9\u30AF 1.iso", iso_);
  write_file(set / "Jos\u00E9 2.iso", iso_);
  std::map<std::string, bytes> expected;
  for (const char* folder : {"\u30C7\u30A3\u30B9\u30AF 1/", "Jos\u00E9 2/"}) {
    for (const auto& [name, data] : reference_.pictures) expected[folder + name] = data;
  }
  for (const char* kind : {"zip-deflate", "7z-lzma2-solid", "tar"}) {
    SCOPED_TRACE(kind);
    const std::string ending = kind[0] == '7' ? ".7z" : kind[0] == 'z' ? ".zip" : ".tar";
    const fs::path archive = work_ / (std::string("named-") + kind + ending);
    make_archive(kind, archive, set);
    const cli_run run = run_cli(work_.path(), {archive.string()});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_TRUE(run.pictures == expected) << run.pictures.size() << " pictures";
  }
}

TEST_F(ArchiveRunTest, DialogueDriveMappedToAnArchive) {
  SKIP_WITHOUT(false);
  stage_disc(layout::cue_one_file, disc_, iso_, work_ / "s");
  make_archive("zip-deflate", work_ / "disc.zip", work_ / "s");
  for (const char* answers : {"q\n1\n", "q\n3\n"}) {
    SCOPED_TRACE(answers);
    const run_outcome reference = run_group(answers, disc_);
    const run_outcome r = run_group(answers, work_ / "disc.zip");
    EXPECT_EQ(r.out, reference.out);
    EXPECT_EQ(r.status, reference.status);
    EXPECT_TRUE(r.files == reference.files);
  }
}
#endif

// A small disc for the refusals: what they say does not need pictures.
const bytes& small_iso() {
  static const bytes iso = build_iso({{"RESULT.PRG;1", pattern(5 * kSector, 3)}});
  return iso;
}

// Writes the file, making its folders first.
void put(const fs::path& file, const bytes& data) {
  fs::create_directories(file.parent_path());
  write_file(file, data);
}

struct hostile_case {
  const char* name;
  // Makes the archive in work and returns its path.
  fs::path (*make)(const fs::path& work);
  int status;
  const char* says;  // on the error stream
  bool seven_zip = false;
};

fs::path crc_mismatch(const fs::path& work) {
  put(work / "s" / "Game.iso", small_iso());
  make_archive("zip-stored", work / "bad.zip", work / "s");
  flip(work / "bad.zip", 30 + 8 + 17 * kSector);  // inside the member's data
  return work / "bad.zip";
}

fs::path game_file_crc_mismatch(const fs::path& work) {
  put(work / "s" / "RESULT.PRG", pattern(3 * kSector, 9));
  make_archive("zip-stored", work / "bad.zip", work / "s");
  flip(work / "bad.zip", 30 + 10 + kSector);
  return work / "bad.zip";
}

fs::path cut_off(const fs::path& work) {
  put(work / "s" / "Game.iso", small_iso());
  make_archive("tar.gz", work / "cut.tar.gz", work / "s");
  fs::resize_file(work / "cut.tar.gz", fs::file_size(work / "cut.tar.gz") / 2);
  return work / "cut.tar.gz";
}

fs::path inside_another(const fs::path& work) {
  put(work / "s" / "Game.iso", small_iso());
  fs::create_directories(work / "t");
  make_archive("zip-deflate", work / "t" / "inner.zip", work / "s");
  make_archive("zip-deflate", work / "outer.zip", work / "t");
  return work / "outer.zip";
}

fs::path track_outside(const fs::path& work) {
  put(work / "s" / "CD" / "disc.cue",
      bytes{'F', 'I', 'L', 'E', ' ', '"', '.',  '.', '/', 'x', '.', 'b',  'i', 'n', '"', ' ',
            'B', 'I', 'N', 'A', 'R', 'Y', '\n', ' ', 'T', 'R', 'A', 'C',  'K', ' ', '0', '1',
            ' ', 'M', 'O', 'D', 'E', '1', '/',  '2', '0', '4', '8', '\n', ' ', ' ', 'I', 'N',
            'D', 'E', 'X', ' ', '0', '1', ' ',  '0', '0', ':', '0', '0',  ':', '0', '0', '\n'});
  put(work / "s" / "x.bin", small_iso());
  make_archive("zip-deflate", work / "cue.zip", work / "s");
  return work / "cue.zip";
}

// Game.iso locked with a password by 7zz, as type (with options).
fs::path locked(const fs::path& work, const char* name, std::vector<std::string> options) {
  put(work / "s" / "Game.iso", small_iso());
  std::vector<std::string> argv = {find_program("7zz").string(), "a", "-bd", "-bso0", "-psecret"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {(work / name).string(), "."});
  const run_result r = run_command(argv, work / "s");
  EXPECT_EQ(r.status, 0) << r.err;
  return work / name;
}

fs::path encrypted_7z(const fs::path& work) { return locked(work, "locked.7z", {"-mhe=on"}); }
fs::path encrypted_zip(const fs::path& work) { return locked(work, "locked.zip", {"-tzip"}); }

TEST(ArchiveHostileTest, RefusalsAndDamageNameTheirReasons) {
  const hostile_case cases[] = {
      {"a member failing its CRC", crc_mismatch, 1, "the archive's member 'Game.iso' is damaged"},
      {"a game file failing its CRC", game_file_crc_mismatch, 1,
       "RESULT.PRG: the archive's member 'RESULT.PRG' is damaged"},
      {"an archive cut off", cut_off, 1, "damaged"},
      {"an archive inside", inside_another, 1,
       "'inner.zip' is an archive inside the archive, which is not searched"},
      {"a track outside the sheet's folder", track_outside, 1,
       "the cue sheet's track file '../x.bin' is refused: it leads out of the sheet's folder"},
      {"an encrypted 7z", encrypted_7z, 1, "the archive is encrypted", true},
      {"an encrypted zip", encrypted_zip, 1, "the archive is encrypted", true},
  };
  SKIP_WITHOUT(false);
  for (const hostile_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string missing = missing_tools(c.seven_zip);
    if (!missing.empty()) {
      std::printf("skipped: %s\n", missing.c_str());
      continue;
    }
    temp_dir work;
    const fs::path archive = c.make(work.path());
    const cli_run r = run_cli(work.path(), {archive.string()});
    EXPECT_EQ(r.result.status, c.status);
    EXPECT_NE(r.result.err.find(c.says), std::string::npos) << r.result.err;
    EXPECT_TRUE(r.pictures.empty());
  }
}

// A quarter gigabyte of zeros named as an image is no disc (its start tells;
// how little of it is read is the archive benchmark's to show, not a timed test's).
TEST(ArchiveHostileTest, ZerosNamedAsAnImageAreNoDiscAtOnce) {
  SKIP_WITHOUT(false);
  temp_dir work;
  const run_result made =
      run_command({find_program("python3").string(), "-c",
                   "import sys, zipfile\n"
                   "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                   "    with z.open('disc.iso', 'w', force_zip64=True) as f:\n"
                   "        for _ in range(256): f.write(bytes(1 << 20))\n",
                   (work / "zeros.zip").string()},
                  work.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const cli_run r = run_cli(work.path(), {(work / "zeros.zip").string()});
  EXPECT_EQ(r.result.status, 1);
  EXPECT_NE(r.result.err.find("not a disc image"), std::string::npos) << r.result.err;
}

// Names inside an archive are never host paths: a member named to climb
// out of the output folder is read as any other, its pictures kept inside.
// A source naming an entry inside an archive is a usage error.
TEST(ArchiveHostileTest, NamesInsideStayInside) {
  SKIP_WITHOUT(false);
  temp_dir work;
  write_file(work / "disc.iso", small_iso());
  const run_result made =
      run_command({find_program("python3").string(), "-c",
                   "import sys, zipfile\n"
                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                   "    z.writestr('../../Up.iso', open(sys.argv[2], 'rb').read())\n"
                   "    z.writestr('/abs/Other.iso', open(sys.argv[2], 'rb').read())\n",
                   (work / "names.zip").string(), (work / "disc.iso").string()},
                  work.path());
  ASSERT_EQ(made.status, 0) << made.err;
  fs::create_directories(work / "deep" / "er");
  const cli_run r = run_cli(work / "deep" / "er", {(work / "names.zip").string()});
  // Neither holds a picture group; each is a disc in its own subfolder.
  EXPECT_EQ(r.result.status, 1) << r.result.err;
  EXPECT_NE(r.result.err.find("names.zip/../../Up.iso"), std::string::npos) << r.result.err;
  EXPECT_EQ(files_below(work.path()).count("Up.iso"), 0u);
  for (const auto& e : fs::directory_iterator(work.path()))
    EXPECT_NE(e.path().filename(), "Up") << "written outside";

  const cli_run inside = run_cli(work.path(), {(work / "names.zip" / "Up.iso").string()});
  EXPECT_EQ(inside.result.status, 2);
  EXPECT_NE(inside.result.err.find("an entry inside an archive cannot be named"), std::string::npos)
      << inside.result.err;
}

#ifndef TESK_ARCHIVES
// A build without libarchive refuses an archive by name, not as "no disc".
TEST(ArchiveHostileTest, RefusedWhereNotBuiltIn) {
  if (find_program("python3").empty()) GTEST_SKIP() << "python3 not found: install python3";
  temp_dir work;
  put(work / "s" / "Game.iso", small_iso());
  make_archive("zip-deflate", work / "disc.zip", work / "s");
  const cli_run r = run_cli(work.path(), {(work / "disc.zip").string()});
  EXPECT_EQ(r.result.status, 1);
  EXPECT_NE(r.result.err.find("archives are not supported by this build"), std::string::npos)
      << r.result.err;
}
#endif

}  // namespace
