// The command line through the built executable: options and their errors,
// whole sets from playlists of cue sheets and folders, the accounting behind
// the exit status, the message languages and unusual output paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "disc/containers/archive.h"
#include "disc/formats/image_kinds.h"
#include "disc/formats/image_open.h"
#include "program/revision.h"
#include "sample_pictures.h"
#include "support/bmp_check.h"
#include "support/disc_builder.h"
#include "support/png_check.h"
#include "support/run.h"
#include "support/text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::bytes;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::temp_dir;
using testing_support::write_file;

const char kTry[] = "Try 'tesk-extract --help' for more information.\n";

run_result run_cli(const fs::path& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}) {
  return run_program(TESK_EXE, "", cwd, env, args);
}

void write_text(const fs::path& path, const std::string& text) {
  write_file(path, bytes(text.begin(), text.end()));
}

// Keyed by name, so two listings compare in the same order whatever order the file system gives.
// Only files count: the tests below that put a folder or a dangling link in the way find neither
// here.
std::map<std::string, bytes> tree(const fs::path& folder) {
  return testing_support::files_below(folder);
}

// The pictures of the groups, in the order they are written.
std::vector<std::string> pictures_of(const std::vector<int>& groups) {
  // Follows groups as given, without sorting or dropping repeats, so callers list them as the tool
  // writes them: ascending and once each. A run with --groups=4,1,4 is checked against {1, 4}.
  std::vector<std::string> names;
  for (int g : groups)
    for (const std::string& n : sample_group(g)) names.push_back(n);
  return names;
}

std::string done_lines(const std::string& folder, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names)
    text += "done > " + (folder.empty() ? n : folder + "/" + n) + "\n";
  return text;
}

// The sample disc as a folder, its pictures as the dialogue writes them, and
// the same disc as a cue sheet with a raw image.
class CommandLine : public testing::Test {
protected:
  // Runs once before the tests: makes the sample disc, records what the dialogue writes for it as
  // the reference pictures, and packs the same files into an ISO image. The tests share these and
  // damage only copies.
  static void SetUpTestSuite() {
    root_ = new temp_dir;
    disc_ = root_->path() / "disc";
    ASSERT_EQ(run_program(TESK_SAMPLE_DISC_EXE, "", root_->path(), {}, {disc_.string()}).status, 0);
    // One dialogue run per group, each in a fresh folder, answered with drive q and the group's
    // number; TESK_DRIVE_Q points that drive at the sample disc. All results land in one map, so
    // picture names must differ between groups.
    for (int g = 1; g <= 4; ++g) {
      temp_dir out;
      run_result r = testing_support::run_tool("q\n" + std::to_string(g) + "\n", out.path(),
                                               {"TESK_DRIVE_Q=" + disc_.string()});
      ASSERT_EQ(r.status, 0);
      for (auto& [name, data] : tree(out.path())) (*pictures_)[name] = data;
    }
    std::vector<disc_builder::iso_file> files;
    for (const auto& e : fs::directory_iterator(disc_))
      files.push_back({e.path().filename().string() + ";1", read_file(e.path())});
    // Directory iteration has no set order, while ISO 9660 wants directory records sorted by
    // identifier.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    iso_ = new bytes(disc_builder::build_iso(files));
  }
  static void TearDownTestSuite() {
    delete root_;
    delete iso_;
    // The map is made with the static member and not in SetUpTestSuite, so it is emptied rather
    // than deleted: a later set-up of the suite, as when tests are repeated, writes into it again.
    pictures_->clear();
  }

  // A cue sheet of the sample disc (or of a copy changed by change) at
  // folder/name.cue, with its raw image beside it.
  static fs::path write_cue(const fs::path& folder, const std::string& name) {
    // Only the sheet is renamed; the image keeps the name the sheet refers to, so the pair still
    // works. The sheet's name matters because the tool names a source's subfolder after it:
    // disc1.cue writes into disc1. Callers give each sheet a folder of its own.
    fs::create_directories(folder);
    fs::path cue = disc_builder::write_disc(disc_builder::disc_format::cue_one_file, *iso_, folder);
    fs::rename(cue, folder / (name + ".cue"));
    return folder / (name + ".cue");
  }

  // A copy of the sample disc folder holding only the files that match keep.
  static void copy_disc(const fs::path& to, bool (*keep)(const std::string&) = nullptr) {
    // copy_file throws when the target exists, so the folder must not hold these files yet. keep
    // is a plain function pointer, so a filter lambda cannot capture anything.
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(disc_)) {
      const std::string name = e.path().filename().string();
      if (keep == nullptr || keep(name)) fs::copy_file(e.path(), to / name);
    }
  }

  // Equal counts plus the presence of each name mean that folder holds these files and no others.
  // names end in .BMP and ext replaces the last four characters, so TITLEJ.BMP with .PNG looks for
  // TITLEJ.PNG. BMP files are compared byte for byte with the dialogue's, PNG files only by name.
  // A failed ASSERT leaves this helper, and the calling test goes on.
  static void expect_pictures(const fs::path& folder, const std::vector<std::string>& names,
                              const std::string& ext = ".BMP") {
    std::map<std::string, bytes> got = tree(folder);
    ASSERT_EQ(got.size(), names.size());
    for (const std::string& n : names) {
      const std::string file = n.substr(0, n.size() - 4) + ext;
      ASSERT_TRUE(got.count(file)) << file;
      if (ext == ".BMP") {
        EXPECT_EQ(got[file], (*pictures_)[n]) << file;
      }
    }
  }

  static temp_dir* root_;
  static fs::path disc_;
  static bytes* iso_;
  static std::map<std::string, bytes>* pictures_;
  temp_dir work_;
};

temp_dir* CommandLine::root_ = nullptr;
fs::path CommandLine::disc_;
bytes* CommandLine::iso_ = nullptr;
std::map<std::string, bytes>* CommandLine::pictures_ = new std::map<std::string, bytes>;

struct usage_case {
  const char* name;
  std::vector<std::string> args;  // "DISC" stands for the sample disc folder
  const char* reason;
};

TEST_F(CommandLine, UsageErrorsWriteNothing) {
  write_text(work_ / "inner.m3u", "disc\n");
  write_text(work_ / "outer.m3u", "# a set\ninner.m3u\n");
  write_text(work_ / "empty.m3u", "\n# nothing\n");
  const usage_case cases[] = {
      {"unknown short", {"-x", "DISC"}, "unknown option '-x'"},
      {"unknown long", {"--colour", "DISC"}, "unknown option '--colour'"},
      {"unknown in a bundle", {"-nqz", "DISC"}, "unknown option '-z'"},
      {"group out of range", {"-g", "5", "DISC"}, "invalid group list '5'"},
      {"group zero glued", {"-g0", "DISC"}, "invalid group list '0'"},
      {"empty list element", {"--groups=1,,2", "DISC"}, "invalid group list '1,,2'"},
      {"group word", {"--groups", "two", "DISC"}, "invalid group list 'two'"},
      {"bad format", {"-f", "gif", "DISC"}, "invalid format 'gif'"},
      {"missing value at the end", {"DISC", "-o"}, "option '-o' needs a value"},
      {"missing long value", {"DISC", "--format"}, "option '--format' needs a value"},
      {"empty output", {"--output=", "DISC"}, "the output folder is empty"},
      {"flag with a value", {"--quiet=yes", "DISC"}, "option '--quiet' takes no value"},
      {"shortened flag with a value", {"--qu=yes", "DISC"}, "option '--quiet' takes no value"},
      {"empty long name", {"--=x", "DISC"}, "unknown option '--'"},
      {"no subfolder name", {"...iso", "DISC"}, "no subfolder name for ...iso"},
      {"output into the source", {"-o", "disc/pics", "disc"}, "choose a folder with -o"},
      {"output is the source", {"-o", "disc", "disc"}, "choose a folder with -o"},
      {"subfolder in a source", {"-o", ".", "sub", "sub2"}, "choose a folder with -o"},
      {"output through a link into the source",
       {"-o", "alias/pics", "DISC"},
       "choose a folder with -o"},
      // Only the last folder's subfolder leads into a source: every folder for
      // pictures is checked against every source folder, once each.
      {"the last of many folders",
       {"-o", "many-out", "many.m3u"},
       "the pictures of many/f2999 would go into the source many/f2999"},
      {"no source", {"-q", "-g1"}, "no SOURCE given"},
      {"missing source", {"DISC", "nowhere.cue"}, "no such disc folder or image: nowhere.cue"},
      {"clashing names", {"DISC", "sub/../disc"}, "would share the subfolder disc"},
      {"playlist in a playlist", {"outer.m3u"}, "a playlist inside a playlist: inner.m3u"},
      {"empty playlist", {"empty.m3u"}, "the playlist names no disc"},
      {"missing playlist", {"gone.m3u"}, "cannot read the playlist gone.m3u"},
  };
  // With -o . the two sources would get the subfolders ./sub and ./sub2, which are the sources
  // themselves. sub also has to exist for sub/../disc to lead to disc, a second spelling of the
  // same subfolder name.
  fs::create_directory(work_ / "sub");
  fs::create_directory(work_ / "sub2");
  // Taking .iso off '...iso' leaves '..', which would name the parent folder, so no subfolder can
  // be made from it.
  write_text(work_ / "...iso", "x");
  // Both links lead to the sample disc. disc allows short relative arguments; alias has a
  // different name from the folder it leads to, so a comparison of path text alone would miss that
  // alias/pics lies in the source.
  fs::create_directory_symlink(disc_, work_ / "disc");
  fs::create_directory_symlink(disc_, work_ / "alias");
  std::string many;
  // Sources f0 to f2998 get free subfolders in many-out; there f2999 is a link back to the source
  // many/f2999, so the one conflict comes last, after 2999 sources that pass.
  for (int i = 0; i < 3000; ++i) {
    const std::string folder = "many/f" + std::to_string(i);
    fs::create_directories(work_ / folder);
    many += folder + "\n";
  }
  write_text(work_ / "many.m3u", many);
  fs::create_directory(work_ / "many-out");
  fs::create_directory_symlink(work_ / "many" / "f2999", work_ / "many-out" / "f2999");
  for (const usage_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "DISC" ? disc_.string() : a);
    // The default output folder goes in front, so a case with its own -o comes later and overrides
    // it, and {"DISC", "-o"} still ends in an option without a value.
    args.insert(args.begin(), {"-o", "out"});
    const run_result r = run_cli(work_.path(), args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // One line with the reason, then the hint.
    EXPECT_EQ(r.err.rfind("tesk-extract: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_TRUE(r.err.ends_with(std::string("\n") + kTry)) << r.err;
    EXPECT_FALSE(fs::exists(work_ / "out"));
  }
}

// The unknown -x after the help option is not reported, and -qh shows that help works inside a
// bundle. Help that was asked for goes to standard output with status 0.
TEST_F(CommandLine, HelpAndVersion) {
  for (const char* option : {"-h", "--help", "-qh"}) {
    const run_result r = run_cli(work_.path(), {option, "-x"});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out.rfind("Usage: tesk-extract", 0), 0u) << option;
    EXPECT_NE(r.out.find("--no-clobber"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
  for (const char* option : {"-V", "--version"}) {
    const run_result r = run_cli(work_.path(), {option});
    EXPECT_EQ(r.status, 0);
    const std::string revision = *build_revision() != '\0'
                                     ? std::string("source revision: ") + build_revision() + "\n"
                                     : std::string();
    const std::string head = "tesk-extract 1.01\n" + revision + "picture formats: BMP PNG\n";
    // ASSERT here and on the tail below, because the list is then cut out by the lengths of both;
    // after a mismatch the cut would take other text.
    ASSERT_EQ(r.out.rfind(head + "disc images: ", 0), 0u) << r.out;
    const std::string tail = std::string("archives: ") +
                             (archives_supported() ? kArchiveKinds : "none in this build") +
                             "\n"
                             "Copyright (c) the tesk-extract authors\n"
                             "License MIT: free to use, change and share; there is NO WARRANTY.\n";
    ASSERT_TRUE(r.out.ends_with(tail)) << r.out;
    // The list of disc images, broken after a comma into indented lines.
    std::string images = r.out.substr(head.size(), r.out.size() - head.size() - tail.size());
    // Undoes the line breaks: a comma, newline and two spaces become a comma and one space, so the
    // result can be compared with the unbroken list. Every replacement removes one newline, so the
    // loop ends.
    for (size_t at; (at = images.find(",\n  ")) != std::string::npos;) images.replace(at, 4, ", ");
    EXPECT_EQ(images, std::string("disc images: ") + disc_image_kinds() + "\n");
  }
}

// --help in both languages and --version fit a terminal of 80 columns (the
// Japanese help, in Shift_JIS, has a byte per column), and the help ends
// with where to report bugs.
TEST_F(CommandLine, HelpAndVersionFitEightyColumns) {
  // A set LC_ALL would override the rest, and an empty one counts as unset; LC_MESSAGES then
  // selects the language, and LANG supplies the encoding. The other Japanese runs below blank
  // variables for the same reason.
  const std::vector<std::string> japanese{"LC_ALL=", "LC_MESSAGES=ja_JP", "LANG=ja_JP.SJIS"};
  const struct {
    const char* what;
    const char* option;
    std::vector<std::string> env;
    std::string last_line;
  } cases[] = {
      {"help", "--help", {}, "'tesk-extract --version'.\n"},
      {"Japanese help", "--help", japanese,
       testing_support::sjis("issue tracker に書いてください。\n")},
      {"version", "--version", {}, "there is NO WARRANTY.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const run_result r = run_cli(work_.path(), {c.option}, c.env);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with(c.last_line)) << r.out;
    // Measures each line without its newline. The limit is 79, which leaves the last of the 80
    // columns free. The text ends in a newline, as checked just above, so the loop leaves no line
    // out.
    size_t start = 0;
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 79u) << r.out.substr(start, end - start);
  }
  EXPECT_NE(run_cli(work_.path(), {"--help"}).out.find("Report bugs to "), std::string::npos);
}

// A run with one source, which writes into the output folder itself; groups is the expected order,
// not the order typed, and folder is as the done lines show it, 'out' for -o out/.
struct one_source_case {
  const char* name;
  std::vector<std::string> args;  // before the source
  std::vector<int> groups;        // written, in this order
  std::string folder;             // in the done lines
  bool quiet;
};

TEST_F(CommandLine, OneSourceGoesStraightIntoTheFolder) {
  const one_source_case cases[] = {
      {"all groups, current folder", {}, {1, 2, 3, 4}, "", false},
      {"one group", {"-g", "3"}, {3}, "", false},
      {"list in any order, long form", {"--groups=4,1,4"}, {1, 4}, "", false},
      {"glued list and output", {"-g2,3", "-oout"}, {2, 3}, "out", false},
      {"output with parents", {"-g1", "--output", "a/b/c"}, {1}, "a/b/c", false},
      {"trailing separator", {"-o", "out/", "-g1"}, {1}, "out", false},
      {"bundle ending in a value", {"-nqg", "4"}, {4}, "", true},
      {"explicit bmp", {"--format=BMP", "-g", "all", "--quiet"}, {1, 2, 3, 4}, "", true},
      {"shortened long options",
       {"--gr=2", "--out", "o", "--no-clob", "--fo=bmp"},
       {2},
       "o",
       false},
  };
  // Each case gets an empty working folder, because expect_pictures counts every file below the
  // folder and the default output is the working folder. '--' ends the options, so what follows is
  // taken as a source whatever it starts with.
  for (const one_source_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir cwd;
    std::vector<std::string> args = c.args;
    args.push_back("--");
    args.push_back(disc_.string());
    const run_result r = run_cli(cwd.path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> names = pictures_of(c.groups);
    EXPECT_EQ(r.out, c.quiet ? "" : done_lines(c.folder, names));
    expect_pictures(cwd.path() / c.folder, names);
  }
}

TEST_F(CommandLine, WholeSetFromAPlaylistOfCueSheetsAndAFolder) {
  const fs::path set = work_ / "set";
  write_cue(set / "a", "disc1");
  write_cue(set / "b", "disc2");
  // The trial disc: only the title group's files.
  copy_disc(set / "trial", [](const std::string& n) {
    return n.rfind("TITLE", 0) == 0 || n.rfind("ENDING", 0) == 0 || n == "COMMON.DAT";
  });
  // The names are relative to the playlist's own folder, not to the working folder: a/disc1.cue is
  // set/a/disc1.cue. The text has a UTF-8 byte order mark, a comment, CRLF ends and a blank line,
  // none of which may end up in a name.
  write_text(set / "set.m3u",
             "\xEF\xBB\xBF# three discs\r\na/disc1.cue\r\n\r\nb/disc2.cue\r\ntrial\r\n");
  const run_result r = run_cli(work_.path(), {"-o", "pictures", "set/set.m3u"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> all = pictures_of({1, 2, 3, 4});
  const std::vector<std::string> titles = pictures_of({3});
  EXPECT_EQ(r.out, done_lines("pictures/disc1", all) + done_lines("pictures/disc2", all) +
                       done_lines("pictures/trial", titles));
  // Skipped groups are not failures, so the status above is 0 and the count is two whole discs
  // plus the trial's title pictures.
  EXPECT_EQ(r.err,
            "tesk-extract: set/trial: RESULT.PRG: not on this disc: group 1 (Play Result) skipped\n"
            "tesk-extract: set/trial: CHANGE.PRG: not on this disc: group 2 (Disc change) skipped\n"
            "tesk-extract: set/trial: MENUEN.PRG: not on this disc: group 4 (System menu) skipped\n"
            "tesk-extract: sources: 3 read, 0 failed; pictures: " +
                std::to_string(2 * all.size() + titles.size()) + " written, 0 kept, 0 failed\n");
  expect_pictures(work_ / "pictures" / "disc1", all);
  expect_pictures(work_ / "pictures" / "disc2", all);
  expect_pictures(work_ / "pictures" / "trial", titles);
}

// Playlists as Windows tools write them: '\\' between folders, blanks after
// the name, the .m3u8 name; and one far longer than any read at a time.
TEST_F(CommandLine, PlaylistLinesFromWindows) {
  // A playlist naming one disc writes straight into the output folder, as a single source does, so
  // no disc2 subfolder is expected. The output folder carries the case's name, which keeps the
  // cases apart in the shared work folder.
  write_cue(work_ / "w" / "b", "disc2");
  const struct {
    const char* name;
    std::string line;
  } cases[] = {{"list.m3u8", "b\\disc2.cue \t\r\n"},
               {"list.M3U", "b/disc2.cue  \n"},
               {"big.m3u", "#" + std::string(3 << 20, 'x') + "\n\n" + std::string(1 << 20, '\n') +
                               "b/disc2.cue\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(work_ / "w" / c.name, c.line);
    const std::string out = std::string("out-") + c.name;
    const run_result r =
        run_cli(work_.path(), {"-q", "-g1", "-o", out, "w/" + std::string(c.name)});
    EXPECT_EQ(r.status, 0) << r.err;
    expect_pictures(work_ / out, pictures_of({1}));
  }
}

struct language_case {
  std::vector<std::string> env;
  bool japanese;
};

// A playlist's line that leads nowhere fails that source alone, named by
// the playlist and the line's number; the others are written.
TEST_F(CommandLine, PlaylistLineNamingNoDiscFailsThatSourceAlone) {
  write_cue(work_ / "set" / "a", "disc1");
  copy_disc(work_ / "set" / "b");
  // Line numbers count the comment and the blank line: comment 1, disc1 2, blank 3, the missing
  // disc 4, b 5, hence list.m3u:4. The blank after .chd is dropped from the name in the message.
  write_text(
      work_ / "set" / "list.m3u",
      "\xEF\xBB\xBF# two discs and a gap\r\na/disc1.cue\r\n\r\nGame (Disc 17).chd \r\nb\r\n");
  const language_case cases[] = {{{}, false},
                                 {{"LC_ALL=", "LC_MESSAGES=ja_JP", "LANG=ja_JP.SJIS"}, true}};
  for (const language_case& c : cases) {
    SCOPED_TRACE(c.japanese ? "Japanese" : "English");
    temp_dir cwd;
    const run_result r =
        run_cli(work_.path(), {"-q", "-g1", "-o", (cwd / "out").string(), "set/list.m3u"}, c.env);
    EXPECT_EQ(r.status, 1);
    // Under -q the failure and the summary still appear. The source with no disc counts as read
    // too, 3 in all, and two discs of four group 1 pictures make 8 written.
    EXPECT_EQ(r.err, "tesk-extract: set/list.m3u:4: Game (Disc 17).chd: " +
                         (c.japanese ? testing_support::sjis(
                                           "ディスクのフォルダーもイメージもありません。\n"
                                           "tesk-extract: ソース: 読んだもの 3、失敗 1。"
                                           "画像: 書いたもの 8、残したもの 0、失敗 0\n")
                                     : std::string("no such disc folder or image\n"
                                                   "tesk-extract: sources: 3 read, 1 failed; "
                                                   "pictures: 8 written, 0 kept, 0 failed\n")));
    expect_pictures(cwd / "out" / "disc1", pictures_of({1}));
    expect_pictures(cwd / "out" / "b", pictures_of({1}));
    EXPECT_FALSE(fs::exists(cwd / "out" / "Game (Disc 17)"));
  }
}

// A picture is never written over a source image, whatever name leads to
// it: that is a usage error before anything is written.
TEST_F(CommandLine, PictureOverASourceImageIsAUsageError) {
  // Each case places a real disc image where the run might write a picture, or links such a place
  // to it. A clash depends on the format and the groups chosen, so the last case, whose TITLEJ.BMP
  // is not in group 1, must go through.
  const struct {
    const char* what;
    const char* image;  // where the sample disc's image lies
    const char* link;   // a hard link to it, or nullptr
    std::vector<std::string> args;
    const char* error;  // the usage error, or nullptr for a run that goes on
  } cases[] = {
      {"the image named as a picture",
       "out/TITLEJ.BMP",
       nullptr,
       {"-o", "out", "out/TITLEJ.BMP"},
       "the picture out/TITLEJ.BMP would overwrite the source out/TITLEJ.BMP"},
      {"a picture's name linked to the image",
       "disc.iso",
       "out/RESULT2.BMP",
       {"-o", "out", "disc.iso"},
       "the picture out/RESULT2.BMP would overwrite the source disc.iso"},
      {"as PNG names it",
       "out/TITLEJ.PNG",
       nullptr,
       {"-f", "png", "-o", "out", "out/TITLEJ.PNG"},
       "the picture out/TITLEJ.PNG would overwrite the source out/TITLEJ.PNG"},
      {"in another source's subfolder",
       "out/a/RESULT1.BMP",
       "a.iso",
       {"-g1", "-o", "out", "a.iso", "out/a/RESULT1.BMP"},
       "the picture out/a/RESULT1.BMP would overwrite the source a.iso"},
      {"the name of a group not chosen",
       "out/TITLEJ.BMP",
       nullptr,
       {"-q", "-g1", "-o", "out", "out/TITLEJ.BMP"},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir cwd;
    fs::create_directories((cwd / c.image).parent_path());
    write_file(cwd / c.image, *iso_);
    if (c.link != nullptr) {
      fs::create_directories((cwd / c.link).parent_path());
      // A hard link is the same file under another name, with nothing in the path to follow, so
      // the clash can be found only by which file each name leads to.
      fs::create_hard_link(cwd / c.image, cwd / c.link);
    }
    const run_result r = run_cli(cwd.path(), c.args);
    EXPECT_EQ(read_file(cwd / c.image), *iso_);
    if (c.error == nullptr) {
      EXPECT_EQ(r.status, 0) << r.err;
      // The image itself lies in out beside the pictures of group 1, hence one more file.
      EXPECT_EQ(tree(cwd / "out").size(), pictures_of({1}).size() + 1);
      continue;
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              std::string("tesk-extract: ") + c.error + "; choose a folder with -o\n" + kTry);
  }
}

// Whether an output folder lies in a source folder goes by which folders
// they are: on a file system that tells case apart, cs/disc is not cs/Disc.
TEST_F(CommandLine, OutputBesideASourceOfAnotherCase) {
  copy_disc(work_ / "cs" / "Disc");
  fs::create_directory(work_ / "cs" / "disc");
  // Where case is ignored, disc and Disc are one folder and DISC, which was never made, exists;
  // the test has no meaning there.
  if (fs::exists(work_ / "cs" / "DISC")) GTEST_SKIP() << "the file system ignores case";
  const run_result r = run_cli(work_.path(), {"-q", "-g1", "-o", "cs/disc/out", "cs/Disc"});
  EXPECT_EQ(r.status, 0) << r.err;
  expect_pictures(work_ / "cs" / "disc" / "out", pictures_of({1}));
}

TEST_F(CommandLine, MissingPicturesFailTheRunAndTheOthersAreWritten) {
  // d2 lacks one character file and has a short MENUBK2.BIN, which the job
  // ends on quietly in the dialogue: each picture names its own cause.
  copy_disc(work_ / "d1");
  copy_disc(work_ / "d2", [](const std::string& n) { return n != "TITLEJ.SCB"; });
  write_file(work_ / "d2" / "MENUBK2.BIN", bytes(100, 0));
  const run_result r = run_cli(work_.path(), {"-q", "-o", "out", "d1", "d2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // What d2 can still give: everything but TITLEJ.BMP and the MENUBK2 pictures, which is three
  // fewer than a whole disc.
  std::vector<std::string> rest;
  for (const std::string& n : pictures_of({1, 2, 3, 4}))
    if (n != "TITLEJ.BMP" && n.rfind("MENUBK2", 0) != 0) rest.push_back(n);
  EXPECT_EQ(r.err,
            "tesk-extract: d2: TITLEJ.BMP: TITLEJ.SCB: file not found\n"
            "tesk-extract: d2: MENUBK2_1.BMP: MENUBK2.BIN: read failed\n"
            "tesk-extract: d2: MENUBK2_2.BMP: MENUBK2.BIN: read failed\n"
            "tesk-extract: sources: 2 read, 1 failed; pictures: " +
                std::to_string(pictures_of({1, 2, 3, 4}).size() + rest.size()) +
                " written, 0 kept, 3 failed\n");
  expect_pictures(work_ / "out" / "d1", pictures_of({1, 2, 3, 4}));
  expect_pictures(work_ / "out" / "d2", rest);

  // A group named on the command line is required on every disc.
  const run_result named = run_cli(work_.path(), {"-q", "-g", "1", "-o", "trial", "d2", "d1"});
  // d2 is still damaged here, but only in files of groups 3 and 4, which -g 1 does not touch.
  EXPECT_EQ(named.status, 0);
  // Without RESULT.PRG group 1 is absent from d2. A run over all groups would note that and go on;
  // named with -g, each of its pictures fails with its own line.
  fs::remove(work_ / "d2" / "RESULT.PRG");
  const run_result absent = run_cli(work_.path(), {"-q", "-g", "1", "-o", "again", "d2", "d1"});
  EXPECT_EQ(absent.status, 1);
  std::string each;
  for (const std::string& n : pictures_of({1}))
    each += "tesk-extract: d2: " + n + ": RESULT.PRG: file not found\n";
  const std::string group = std::to_string(pictures_of({1}).size());
  EXPECT_EQ(absent.err, each + "tesk-extract: sources: 2 read, 1 failed; pictures: " + group +
                            " written, 0 kept, " + group + " failed\n");
  expect_pictures(work_ / "again" / "d1", pictures_of({1}));
}

// A failure before a picture is begun belongs to the pictures it keeps from
// being made, never to the one written before: here the save screen's maps
// in COMMON.DAT are damaged after the menu backgrounds were written.
TEST_F(CommandLine, FailureNamesThePictureItKeepsFromBeingMade) {
  copy_disc(work_ / "d");
  bytes common = read_file(work_ / "d" / "COMMON.DAT");
  const bytes marker{0xFF, 0x04, 0x1A, 0x04};
  // Overwrites COMMON.DAT from just after the marker to the end of an 18432-byte window that
  // starts at byte 51200, leaving the marker and the rest of the file as they were. The ASSERT
  // stops the test when the marker is not there, since the fill would otherwise start past the
  // window's end.
  const auto window = common.begin() + 51200;
  const auto at = std::search(window, window + 18432, marker.begin(), marker.end());
  ASSERT_NE(at, window + 18432);
  std::fill(at + 4, window + 18432, 0xFF);
  write_file(work_ / "d" / "COMMON.DAT", common);
  const run_result r = run_cli(work_.path(), {"-q", "-g4", "-o", "out", "d"});
  EXPECT_EQ(r.status, 1);
  // The whole of standard error is these four lines, so the backgrounds written earlier are not
  // blamed, and this run over one source prints no summary.
  std::string expected;
  for (int k = 1; k <= 4; ++k)
    expected += "tesk-extract: d: SAVE_" + std::to_string(k) + ".BMP: file not supported (SAVE)\n";
  EXPECT_EQ(r.err, expected);
}

// One source that is no disc does not stop the other. With two sources named, the good one still
// gets its subfolder disc, and the summary counts the bad one as both read and failed.
TEST_F(CommandLine, SourceThatIsNoDiscFails) {
  write_text(work_ / "notes.txt", "not a disc\n");
  const run_result r = run_cli(work_.path(), {"-q", "-g1", "notes.txt", disc_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("tesk-extract: notes.txt: not a disc folder or image", 0), 0u) << r.err;
  EXPECT_TRUE(r.err.ends_with("\ntesk-extract: sources: 2 read, 1 failed; pictures: " +
                              std::to_string(pictures_of({1}).size()) +
                              " written, 0 kept, 0 failed\n"))
      << r.err;
  expect_pictures(work_ / "disc", pictures_of({1}));
}

// A folder that cannot be made fails the source with the system's reason.
TEST_F(CommandLine, FolderThatCannotBeMadeGivesTheReason) {
  // A plain file stands where a parent folder is needed, so the system refuses with 'Not a
  // directory'. This is a failure of the run and not a usage error, hence status 1 and no hint.
  write_text(work_ / "file", "x");
  const run_result r = run_cli(work_.path(), {"-g1", "-o", "file/pictures", disc_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tesk-extract: " + disc_.string() +
                       ": file/pictures: cannot make the folder: Not a directory\n");
}

TEST_F(CommandLine, NoClobberKeepsAnExistingFile) {
  write_text(work_ / "RESULT2.BMP", "mine");
  const run_result r = run_cli(work_.path(), {"-n", "-g1", disc_.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, done_lines("", {"RESULT1.BMP", "RESULT3.BMP", "RESULT4.BMP"}));
  EXPECT_EQ(r.err, "tesk-extract: " + disc_.string() + ": RESULT2.BMP: kept: the file exists\n");
  EXPECT_EQ(read_file(work_ / "RESULT2.BMP"), bytes({'m', 'i', 'n', 'e'}));
  // -q leaves the note out too.
  const run_result quiet = run_cli(work_.path(), {"-nq", "-g1", disc_.string()});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  // Without -n the file is replaced.
  EXPECT_EQ(run_cli(work_.path(), {"-q", "-g1", disc_.string()}).status, 0);
  EXPECT_EQ(read_file(work_ / "RESULT2.BMP"), (*pictures_)["RESULT2.BMP"]);
}

// Under -n only a free name is written; a file is kept, anything else of
// the picture's name fails the run with its name.
TEST_F(CommandLine, NoClobberFailsOnANameThatIsNoFile) {
  // make puts something other than a file under the picture's name. The dangling link is the
  // subtle one: a test that follows links finds nothing there, although the name is taken.
  const struct {
    const char* what;
    void (*make)(const fs::path& name);
  } cases[] = {
      {"folder", [](const fs::path& name) { fs::create_directory(name); }},
      {"dangling link", [](const fs::path& name) { fs::create_symlink("gone", name); }},
  };
  for (const auto& c : cases) {
    // Quiet or not, the failure is told.
    for (const bool quiet : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (quiet ? ", quiet" : ""));
      temp_dir cwd;
      c.make(cwd / "RESULT2.BMP");
      const run_result r = run_cli(cwd.path(), {quiet ? "-nq" : "-n", "-g1", disc_.string()});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, quiet ? "" : done_lines("", {"RESULT1.BMP", "RESULT3.BMP", "RESULT4.BMP"}));
      EXPECT_EQ(r.err, "tesk-extract: " + disc_.string() +
                           ": RESULT2.BMP: not written: the name is taken by something that is "
                           "not a file\n");
      // Three pictures: neither the folder nor the link is listed, and a fourth file would mean
      // that the tool had written through the link to gone.
      EXPECT_EQ(tree(cwd.path()).size(), 3u);
    }
  }
}

// A source holding not one group fails with one note; a group file that
// cannot be read is a failure of the group's pictures, not a skipped group.
TEST_F(CommandLine, SourceWithoutAnyGroupFails) {
  // An empty folder lacks every group. It gets this single line in place of four skip notes, and
  // it fails, unlike a disc that lacks only some groups.
  fs::create_directory(work_ / "empty");
  const run_result r = run_cli(work_.path(), {"-o", "out", "empty"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tesk-extract: empty: no picture group found on this disc\n");
  // A source that ends in a colon (a drive on Windows) gets no second one.
  fs::create_directory(work_ / "e:");
  EXPECT_EQ(run_cli(work_.path(), {"-o", "out", "e:"}).err,
            "tesk-extract: e: no picture group found on this disc\n");
}

// A note's detail that holds what the user wrote (a track file's name) is
// written as the bytes given, beside the tool's words in the locale's encoding.
TEST_F(CommandLine, NoteDetailsAreWrittenAsGiven) {
  write_text(work_ / "x.cue",
             "FILE \"ディスク.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  const run_result r = run_cli(work_.path(), {"-o", "out", "x.cue"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tesk-extract: x.cue: not a disc folder or image: the cue sheet's track file "
            "'ディスク.bin' is missing\n");
}

TEST_F(CommandLine, MessagesFollowTheLocaleLanguage) {
  // Two pictures of group 1 fail for different reasons: RESULT3.SCB is left out and RESULT1.PNB is
  // cut to 10 bytes. That gives two message texts to compare in each language.
  copy_disc(work_ / "d", [](const std::string& n) { return n != "RESULT3.SCB"; });
  write_file(work_ / "d" / "RESULT1.PNB", bytes(10, 0));  // an exact read comes up short
  // The cases follow the usual order of precedence: LC_ALL when not empty, then LC_MESSAGES, then
  // LANG. So LC_ALL=C beats a Japanese LANG, and LC_MESSAGES=en_GB beats LANG=ja_JP, while a
  // Japanese LANG decides once the two before it are empty.
  const language_case cases[] = {
      {{}, false},
      {{"LC_ALL=C", "LANG=ja_JP.UTF-8"}, false},
      {{"LC_ALL=", "LC_MESSAGES=ja_JP", "LC_CTYPE=ja_JP.SJIS", "LANG=C"}, true},
      {{"LC_ALL=", "LC_MESSAGES=", "LC_CTYPE=", "LANG=ja_JP.SJIS"}, true},
      {{"LC_ALL=", "LC_MESSAGES=en_GB", "LANG=ja_JP"}, false},
  };
  for (const language_case& c : cases) {
    // back() on an empty list is undefined, so the case without variables gets a fixed label.
    SCOPED_TRACE(c.env.empty() ? "default" : c.env.back());
    const run_result r = run_cli(work_.path(), {"-q", "-g1", "-o", "out", "d"}, c.env);
    EXPECT_EQ(r.status, 1);
    const std::string expected =
        c.japanese ? testing_support::sjis(
                         "tesk-extract: d: RESULT1.BMP: RESULT1.PNB: "
                         "ファイルの読み込みに失敗しました。\n"
                         "tesk-extract: d: RESULT3.BMP: RESULT3.SCB: ファイルが見つかりません。\n")
                   : "tesk-extract: d: RESULT1.BMP: RESULT1.PNB: read failed\n"
                     "tesk-extract: d: RESULT3.BMP: RESULT3.SCB: file not found\n";
    EXPECT_EQ(r.err, expected);
  }
}

// Usage errors and the help in the messages' language; what the user typed
// is written as the bytes given, whatever the encoding of the tool's words.
TEST_F(CommandLine, UsageTextsInTheLocaleLanguage) {
  using testing_support::sjis;
  const std::vector<std::string> japanese{"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=ja_JP",
                                          "LANG=ja_JP.SJIS"};
  const std::string try_ja = sjis("詳しくは 'tesk-extract --help' を実行してください。\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool japanese;
    std::string err;
  } cases[] = {
      {"unknown option", {"-x"}, true, sjis("tesk-extract: 不明なオプションです: '-x'\n") + try_ja},
      {"missing source",
       {"ディスク"},
       true,
       sjis("tesk-extract: ディスクのフォルダーもイメージもありません: ") + "ディスク\n" + try_ja},
      {"missing source in English",
       {"ディスク"},
       false,
       std::string("tesk-extract: no such disc folder or image: ディスク\n") + kTry},
      {"picture over a source",
       {"-o", "o", "o/TITLEJ.BMP"},
       true,
       sjis("tesk-extract: 画像 o/TITLEJ.BMP の書き込みでソース o/TITLEJ.BMP "
            "が壊れることになります。"
            "-o でフォルダーを選んでください\n") +
           try_ja},
  };
  fs::create_directory(work_ / "o");
  write_file(work_ / "o" / "TITLEJ.BMP", *iso_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const run_result r =
        run_cli(work_.path(), c.args, c.japanese ? japanese : std::vector<std::string>{});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
  }
  const run_result help = run_cli(work_.path(), {"--help"}, japanese);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(sjis("使い方: tesk-extract"), 0), 0u) << help.out;
}

// The notes too are in the messages' language.
TEST_F(CommandLine, NotesInTheLocaleLanguage) {
  using testing_support::sjis;
  const std::vector<std::string> japanese{"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=ja_JP",
                                          "LANG=ja_JP.SJIS"};
  // The set-up serves four cases: empty has no group, RESULT2.BMP is in the way of a picture in
  // the working folder, and trial keeps only the CHANGE files, so group 2 is its one group and 1,
  // 3 and 4 are skipped.
  fs::create_directory(work_ / "empty");
  write_text(work_ / "RESULT2.BMP", "mine");
  copy_disc(work_ / "trial", [](const std::string& n) { return n.rfind("CHANGE", 0) == 0; });
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"no group",
       {"empty"},
       "tesk-extract: empty: " + sjis("このディスクに画像のグループが見つかりません。\n")},
      {"kept",
       {"-n", "-g1", disc_.string()},
       "tesk-extract: " + disc_.string() +
           ": RESULT2.BMP: " + sjis("既存のファイルを残しました。\n")},
      {"skipped",
       {"-o", "t", "trial"},
       sjis("tesk-extract: trial: RESULT.PRG: このディスクにありません。グループ 1 (Play Result) "
            "を飛ばしました。\n"
            "tesk-extract: trial: TITLE.PRG: このディスクにありません。グループ 3 (Title "
            "(+GameOver)) を飛ばしました。\n"
            "tesk-extract: trial: MENUEN.PRG: このディスクにありません。グループ 4 (System menu) "
            "を飛ばしました。\n")},
      {"summary",
       {"-q", "-o", "s", "empty", "trial"},
       "tesk-extract: empty: " + sjis("このディスクに画像のグループが見つかりません。\n") +
           sjis("tesk-extract: trial: RESULT.PRG: このディスクにありません。グループ 1 (Play "
                "Result) を飛ばしました。\n"
                "tesk-extract: trial: TITLE.PRG: このディスクにありません。グループ 3 (Title "
                "(+GameOver)) を飛ばしました。\n"
                "tesk-extract: trial: MENUEN.PRG: このディスクにありません。グループ 4 (System "
                "menu) を飛ばしました。\n"
                "tesk-extract: ソース: 読んだもの 2、失敗 1。画像: 書いたもの ") +
           std::to_string(pictures_of({2}).size()) + sjis("、残したもの 0、失敗 0\n")},
  };
  // Only standard error is compared. In the last case trial counts as read without failure in
  // spite of its skipped groups, so the summary gives 2 read and 1 failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const run_result r = run_cli(work_.path(), c.args, japanese);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(CommandLine, LongAndNonAsciiOutputPaths) {
  // Five parts of 100 characters and four separators make 504, past the 260 that Windows paths are
  // classically held to, while each part stays below the usual limit of 255 for one name.
  const std::string part(100, 'x');
  const std::string long_path = part + "/" + part + "/" + part + "/" + part + "/" + part;
  const std::string other = "出力/ディスク ä";
  for (const std::string& folder : {long_path, other}) {
    const run_result r = run_cli(work_.path(), {"-g4", "-o", folder, disc_.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, done_lines(folder, pictures_of({4})));
    expect_pictures(work_ / folder, pictures_of({4}));
  }
}

// Every picture of the sample disc as PNG, read back with Pillow: the same
// size, pixels and palette (entry by entry, in the BMP table's order) as its
// BMP, and pngcheck passes it.
// PNG pictures are compressed on other threads and written later, in order:
// a PNG run reports every outcome, note and failure as a BMP run does, across
// the groups and sources in hand.
TEST_F(CommandLine, PngRunsReportAsBmpRunsDo) {
  // Runs the same arguments once as BMP and once as PNG and expects the same report apart from the
  // extension. damaged mixes failures, a skipped group and finished pictures; whole follows it to
  // show that nothing is carried over to the next source.
  copy_disc(work_ / "whole");
  copy_disc(work_ / "damaged",
            [](const std::string& n) { return n != "TITLEJ.SCB" && n != "CHANGE.PRG"; });
  write_file(work_ / "damaged" / "MENUBK2.BIN", bytes(100, 0));
  const std::string damaged = (work_ / "damaged").string();
  const std::string whole = (work_ / "whole").string();
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool names_taken;  // out/RESULT2 is a file and out/RESULT3 a folder
  } cases[] = {
      {"damage, an absent group, then a whole disc", {"-o", "out", damaged, whole}, false},
      {"names kept and refused under -n", {"-n", "-o", "out", damaged}, true},
  };
  // The two extensions have the same length, so stepping on by 4 from each match passes exactly
  // over the text just put in.
  const auto as_png = [](std::string text) {
    for (size_t at = 0; (at = text.find(".BMP", at)) != std::string::npos; at += 4)
      text.replace(at, 4, ".PNG");
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_result runs[2];
    std::vector<std::string> files[2];
    const char* formats[2] = {"bmp", "png"};
    for (int f = 0; f < 2; ++f) {
      // A fresh folder per format keeps out the same relative name in both runs, while the sources
      // are absolute paths, so the messages should differ only in the extension.
      temp_dir cwd;
      const std::string ext = f == 0 ? ".BMP" : ".PNG";
      // Under -n the file RESULT2 is kept and the folder RESULT3 is a failure, each under the
      // extension that this run writes.
      if (c.names_taken) {
        fs::create_directories(cwd / "out");
        write_text(cwd / "out" / ("RESULT2" + ext), "mine");
        fs::create_directories(cwd / "out" / ("RESULT3" + ext));
      }
      std::vector<std::string> args = {"-f", formats[f]};
      args.insert(args.end(), c.args.begin(), c.args.end());
      runs[f] = run_cli(cwd.path(), args);
      for (const auto& [name, data] : tree(cwd / "out")) files[f].push_back(name);
    }
    // Two silent runs would agree as well, so the BMP run must have had something to report.
    EXPECT_NE(runs[0].err, "");
    EXPECT_EQ(runs[1].status, runs[0].status);
    EXPECT_EQ(runs[1].out, as_png(runs[0].out));
    EXPECT_EQ(runs[1].err, as_png(runs[0].err));
    for (std::string& name : files[0]) name = as_png(name);
    EXPECT_EQ(files[1], files[0]);
  }
}

TEST_F(CommandLine, PngOfEveryPictureMatchesItsBmp) {
  const run_result r = run_cli(work_.path(), {"-f", "png", "-o", "png", disc_.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names = pictures_of({1, 2, 3, 4});
  std::string done;
  for (const std::string& n : names) done += "done > png/" + n.substr(0, n.size() - 4) + ".PNG\n";
  EXPECT_EQ(r.out, done);
  expect_pictures(work_ / "png", names, ".PNG");
  // Each PNG is decoded and held against the dialogue's BMP of the same picture, which is first
  // written to disk because the BMP reader takes a path.
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    const fs::path png = work_ / "png" / (n.substr(0, n.size() - 4) + ".PNG");
    write_file(work_ / n, (*pictures_)[n]);
    testing_support::png_picture got;
    std::string error;
    ASSERT_TRUE(testing_support::read_png(png, &got, &error)) << error;
    uint32_t width = 0, height = 0;
    std::vector<testing_support::rgb> pixels;
    ASSERT_TRUE(
        testing_support::read_bmp_pixels(work_ / n, &width, &height, &pixels, nullptr, &error))
        << error;
    EXPECT_EQ(got.width, width);
    EXPECT_EQ(got.height, height);
    EXPECT_TRUE(got.pixels == pixels);
    const bytes& bmp = (*pictures_)[n];
    // Byte 28 is the low byte of the bits per pixel in the BMP header. The colour table starts at
    // byte 54, after the 14-byte file header and the 40-byte info header, with entries of blue,
    // green, red and a spare byte. With 4 bits there are 16 entries, and entry 1 has its red at 54
    // + 4 + 2 = 60.
    const unsigned bits = bmp[28];
    EXPECT_EQ(got.bit_depth, static_cast<int>(bits));
    std::vector<testing_support::rgb> table;
    for (size_t i = 0; i < (size_t{1} << bits); ++i)
      table.push_back({bmp[54 + 4 * i + 2], bmp[54 + 4 * i + 1], bmp[54 + 4 * i]});
    EXPECT_EQ(got.palette, table);
    // pngcheck is optional on the machine: where it is not available this check is left out and
    // the comparisons above stand alone.
    const auto checked = testing_support::run_pngcheck(png);
    if (checked.available) {
      EXPECT_TRUE(checked.passed) << checked.output;
    }
  }
}

}  // namespace
