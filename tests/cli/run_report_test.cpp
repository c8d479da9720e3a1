// --report and --checksums through the built executable: the report against
// its schema and against the files it names, the ids the same in every
// language, SHA256SUMS as sha256sum reads it, and every message, exit status
// and standard output the same as without them.
#include "program/run_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program/file_digest.h"
#include "support/chd_writer.h"
#include "support/disc_builder.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::bytes;
using testing_support::find_program;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::temp_dir;
using testing_support::write_file;

// TESK_SOURCE_DIR is set at build time, so the schema and the checker script are found whatever
// folder a test runs its program in.
const std::string kSchema = std::string(TESK_SOURCE_DIR) + "/doc/report.schema.json";
const std::string kCheck = std::string(TESK_SOURCE_DIR) + "/tests/cli/report_check.py";

// Every run gets an empty standard input and cwd as its working folder, so relative names in args,
// such as "out" and "run.json", land there and not in the folder of the test binary.
run_result run_cli(const fs::path& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}) {
  return run_program(TESK_EXE, "", cwd, env, args);
}

// What report_check.py makes of the report at path ("-": input), in cwd.
run_result check_report(const fs::path& cwd, const std::string& path,
                        const std::string& input = "") {
  // The input matters only when path is "-"; a report that already lies in a file is named
  // relative to cwd instead.
  return run_program(TESK_PYTHON, input, cwd, {}, {kCheck, kSchema, path});
}

// The checker's lines without its note on an unchecked schema.
std::string checked_lines(const run_result& r) {
  std::string out = r.out;
  // The note is cut only where it opens the output, so the expected lines compare equal on
  // machines with and without the schema package.
  const std::string note = "schema not checked: python3-jsonschema not installed\n";
  if (out.starts_with(note)) out.erase(0, note.size());
  return out;
}

// The reason texts of a report, in order.
std::vector<std::string> reason_texts(const std::string& json) {
  std::vector<std::string> texts;
  // Group 1 takes plain characters or a backslash with the character after it, so an escaped quote
  // does not end the text: "text":"a\"b" yields a\"b, still escaped. No space is allowed around
  // the colon.
  const std::regex text(R"re("text":"((?:[^"\\]|\\.)*)")re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), text); it != std::sregex_iterator();
       ++it)
    texts.push_back((*it)[1]);
  return texts;
}

std::string text_of(const fs::path& path) {
  const bytes data = read_file(path);
  return std::string(data.begin(), data.end());
}

// The sample disc is built once for the whole suite and only read by the tests; whatever a test
// changes goes into work_, which each test gets anew, or into folders of its own.
class RunReport : public testing::Test {
protected:
  static void SetUpTestSuite() {
    root_ = new temp_dir;
    // The image is built inside the folder of root_, which therefore has to exist first; the same
    // call fills in disc_, the path of the disc as a folder of files.
    iso_ = new bytes(disc_builder::sample_iso(root_->path(), &disc_));
  }
  static void TearDownTestSuite() {
    delete root_;
    delete iso_;
  }

  // A copy of the sample disc folder at to without the file named left_out.
  static void copy_disc(const fs::path& to, const std::string& left_out = "") {
    // The target folder has to exist before copy_file runs. With left_out empty, no file name
    // equals it and the whole folder is copied; the iterator does not descend into subfolders.
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(disc_))
      if (e.path().filename() != left_out) fs::copy_file(e.path(), to / e.path().filename());
  }

  static temp_dir* root_;
  static fs::path disc_;
  static bytes* iso_;
  temp_dir work_;
};

temp_dir* RunReport::root_ = nullptr;
fs::path RunReport::disc_;
bytes* RunReport::iso_ = nullptr;

// One run and its expected outcome. sources is called twice for each case, with two different
// folders, so it has to make the same files in whichever folder it is given and keep no state
// between calls.
struct report_case {
  const char* name;
  // Makes the sources in the folder given and returns the arguments before
  // --report (the output folder is "out").
  std::function<std::vector<std::string>(const fs::path&)> sources;
  // The exit status expected both with and without the report.
  int status;
  const char* lines;  // what report_check.py makes of the report
};

TEST_F(RunReport, EveryOutcomeAsTheMessagesTellIt) {
  const report_case cases[] = {
      {"good disc", [](const fs::path&) { return std::vector<std::string>{disc_.string()}; }, 0,
       "source read folder -\ngroup 1 written -\ngroup 2 written -\ngroup 3 written -\n"
       "group 4 written -\nwritten 25\n"},
      {"png run of a raw image",
       [](const fs::path& dir) {
         // The sectors are wrapped as mode 2, which the report gives back as "track 2352 2". The
         // groups are asked for as 3,1 but the report lists group 1 first.
         write_file(dir / "disc.bin", disc_builder::wrap_raw(*iso_, 2));
         return std::vector<std::string>{"-f", "png", "-g", "3,1", (dir / "disc.bin").string()};
       },
       0,
       "source read bin -\ntrack 2352 2 volume TEST\ngroup 1 written -\ngroup 3 written -\nwritten "
       "7\n"},
      {"missing picture",
       [](const fs::path& dir) {
         // One missing source file fails its own picture only: the other three of group 1 are
         // still written, yet the group counts as failed and the exit status is 1.
         copy_disc(dir / "disc", "RESULT2.SCB");
         return std::vector<std::string>{"-g", "1", (dir / "disc").string()};
       },
       1,
       "source read folder -\ngroup 1 failed -\npicture RESULT2.BMP failed file_not_found\n"
       "written 3\n"},
      {"kept under -n",
       [](const fs::path& dir) {
         fs::create_directories(dir / "out");
         // A two-byte file under the picture's name is enough for -n to keep it. A kept picture is
         // no failure, so the status stays 0, but it is not counted as written: 3, not 4.
         write_file(dir / "out" / "RESULT1.BMP", bytes{'B', 'M'});
         return std::vector<std::string>{"-n", "-g", "1", disc_.string()};
       },
       0, "source read folder -\ngroup 1 written -\npicture RESULT1.BMP kept -\nwritten 3\n"},
      {"folder without any group",
       [](const fs::path& dir) {
         fs::create_directories(dir / "empty");
         return std::vector<std::string>{(dir / "empty").string()};
       },
       1, "source read folder no_group\nwritten 0\n"},
      {"cut image",
       [](const fs::path& dir) {
         bytes raw = disc_builder::wrap_raw(*iso_, 1);
         // Half of the image still holds a readable volume, so the source counts as read. Two
         // pictures of group 3 need data past the cut and fail, while the third is written.
         raw.resize(raw.size() / 2);
         write_file(dir / "cut.bin", raw);
         return std::vector<std::string>{"-g", "3", (dir / "cut.bin").string()};
       },
       1,
       "source read bin -\ntrack 2352 1 volume TEST\ngroup 3 failed -\npicture TITLEE.BMP failed "
       "image_ends_in_file\n"
       "picture TITLEJ.BMP failed image_ends_in_file\nwritten 1\n"},
      {"damaged CHD",
       [](const fs::path& dir) {
         const chd_writer::content c = chd_writer::from_iso(*iso_, 8);
         chd_writer::options o;
         // The hunk in the middle of the list is chosen, index 5 of 10 for example, so that the
         // volume can still be read and the damage shows only in some pictures of group 4.
         o.short_hunk = static_cast<int>(c.hunks.size()) / 2;
         write_file(dir / "disc.chd", chd_writer::write_chd(c, o));
         return std::vector<std::string>{"-g", "4", (dir / "disc.chd").string()};
       },
       1,
       "source read chd -\ntrack 2048 None volume TEST\ngroup 4 failed -\npicture MENUBK2_1.BMP "
       "failed chd_hunk_damaged\n"
       "picture MENUBK2_2.BMP failed chd_hunk_damaged\nwritten 12\n"},
      {"not a disc",
       [](const fs::path& dir) {
         // The eight letters are the signature that opens a CHD file. They get the source
         // recognised as a CHD, but nine bytes are too few for its header, so it is unreadable and
         // no group is listed.
         write_file(dir / "notes.chd", bytes{'M', 'C', 'o', 'm', 'p', 'r', 'H', 'D', 0});
         return std::vector<std::string>{(dir / "notes.chd").string()};
       },
       1, "source unreadable chd chd_header_cut_off\nwritten 0\n"},
  };
  for (const report_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir plain;
    temp_dir reported;
    // The sources are made in both folders, but only the arguments for the reported folder are
    // kept; those for the plain run are derived from them below.
    const std::vector<std::string> args = c.sources(reported.path());
    c.sources(plain.path());
    std::vector<std::string> plain_args = args;
    // An argument that names a file in the reported folder gets the plain folder's path instead:
    // <reported>/disc.bin becomes <plain>/disc.bin. Options, group lists and the shared disc_ path
    // do not start with the reported folder and stay as they are.
    for (std::string& a : plain_args)
      if (a.starts_with(reported.path().string()))
        a = plain.path().string() + a.substr(reported.path().string().size());
    plain_args.insert(plain_args.begin(), {"-o", "out"});
    std::vector<std::string> with = args;
    with.insert(with.begin(), {"-o", "out", "--report=run.json"});
    // Without SHA-256 the sha256 members are null; ChecksumsNeedSha256 tells it.
    if (sha256_built_in()) with.push_back("--checksums");
    const run_result without_report = run_cli(plain.path(), plain_args);
    const run_result r = run_cli(reported.path(), with);
    // The messages are the same: the paths of the sources aside.
    std::string err = without_report.err;
    // Every occurrence is replaced, as a message may name a path more than once. The loop ends
    // because the inserted path does not contain the one searched for.
    for (size_t at; (at = err.find(plain.path().string())) != std::string::npos;)
      err.replace(at, plain.path().string().size(), reported.path().string());
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, without_report.out);
    EXPECT_EQ(r.status, without_report.status);
    EXPECT_EQ(r.status, c.status) << r.err;

    const run_result checked = check_report(reported.path(), "run.json");
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked_lines(checked), c.lines) << r.err;
    // SHA256SUMS as sha256sum reads it.
    const fs::path sums = reported.path() / "out" / "SHA256SUMS";
    // An empty path means that the tool is not installed. The check is then left out, as it is
    // when the run wrote no SHA256SUMS.
    const fs::path sha256sum = find_program("sha256sum");
    if (fs::exists(sums) && !sha256sum.empty()) {
      // sha256sum opens the listed names relative to its working folder, so it has to run inside
      // "out".
      const run_result verified =
          run_program(sha256sum.string(), "", reported.path() / "out", {}, {"-c", "SHA256SUMS"});
      EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    }
  }
}

// The ids are the same in every language, the texts are not; standard output
// gets the report alone.
TEST_F(RunReport, IdsStayInEveryLanguageAndStandardOutputHoldsTheReport) {
  // The missing file makes sure that the report holds at least one reason whose id and text can be
  // compared.
  copy_disc(work_ / "disc", "RESULT2.SCB");
  const std::vector<std::string> args = {"-o", "out", "-r", "-", "-g", "1,2", "disc"};
  std::string lines[2];
  std::vector<std::string> texts[2];
  // LC_ALL overrides the other locale variables, so the language does not depend on the machine
  // the test runs on.
  const char* locales[2] = {"LC_ALL=C.UTF-8", "LC_ALL=ja_JP.UTF-8"};
  for (int i = 0; i < 2; ++i) {
    // The second run has to start as the first did, without pictures left in the output folder.
    fs::remove_all(work_ / "out");
    const run_result r = run_cli(work_.path(), args, {locales[i]});
    EXPECT_EQ(r.status, 1) << r.err;
    // The lines that tell of each written picture normally go to standard output; here they would
    // mix with the report.
    EXPECT_EQ(r.out.find("done > "), std::string::npos);
    const run_result checked = check_report(work_.path(), "-", r.out);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    lines[i] = checked_lines(checked);
    texts[i] = reason_texts(r.out);
  }
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_NE(lines[0].find("picture RESULT2.BMP failed file_not_found"), std::string::npos)
      << lines[0];
  // Equal counts come first: without them the lists could differ merely because one language lacks
  // a reason, not because the texts are translated.
  ASSERT_EQ(texts[0].size(), texts[1].size());
  ASSERT_FALSE(texts[0].empty());
  EXPECT_NE(texts[0], texts[1]);
}

// A run that fails still leaves its report, whole; one whose report cannot
// be written fails, saying so.
TEST_F(RunReport, WrittenWhenTheRunFailsAndFailsTheRunWhenItCannotBe) {
  // A folder without any picture group is the simplest source that makes a run fail.
  fs::create_directories(work_ / "empty");
  EXPECT_EQ(run_cli(work_.path(), {"--report=run.json", "empty"}).status, 1);
  EXPECT_NE(text_of(work_ / "run.json").find("\"exit_status\":1"), std::string::npos);
  // Nothing else may remain in the folder, neither a partly written report nor an output folder.
  for (const auto& e : fs::directory_iterator(work_.path()))
    EXPECT_TRUE(e.path().filename() == "run.json" || e.path().filename() == "empty") << e.path();

  const run_result r = run_cli(work_.path(), {"--report=no/such/folder/run.json", "empty"});
  EXPECT_EQ(r.status, 1);
  // Only the start of the message is compared; the cause after the colon is left open.
  EXPECT_NE(r.err.find("tesk-extract: cannot write the report no/such/folder/run.json: "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(run_cli(work_.path(), {"--report=", "empty"}).err,
            "tesk-extract: the report's file name is empty\n"
            "Try 'tesk-extract --help' for more information.\n");
}

// A build without SHA-256 refuses --checksums, naming the package.
TEST_F(RunReport, ChecksumsNeedSha256) {
  // This test runs only in builds that lack SHA-256, the reverse of the condition under which the
  // other tests pass --checksums.
  if (sha256_built_in())
    GTEST_SKIP() << "SHA-256 built in: --checksums and sha256 are checked by the other tests";
  const run_result r = run_cli(work_.path(), {"--checksums", disc_.string()});
  // Status 2 is that of a command line refused before any work, unlike the 1 of a run that failed.
  // The last check confirms that no picture was written into the working folder.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string("tesk-extract: --checksums needs SHA-256, which this build lacks "
                               "(build it with ") +
                       kSha256Package +
                       " installed)\nTry 'tesk-extract --help' for more information.\n");
  EXPECT_FALSE(fs::exists(work_ / "RESULT1.BMP"));
}

// The README lists every id a reason of the report may have, with its
// English text, as the tables give them.
TEST(RunReportIds, ReadmeListsEveryId) {
  std::string list;
  for (const auto& [id, text] : run_report::reason_list()) {
    std::string shown = text;
    for (size_t at; (at = shown.find('|')) != std::string::npos;) shown.replace(at, 1, "\\|");
    list += "| `" + id + "` | " + shown + " |\n";
  }
  // Binary mode keeps the line ends as they are in the file, since the comparison below is byte
  // for byte.
  std::ifstream in(std::string(TESK_SOURCE_DIR) + "/README.md", std::ios::binary);
  std::ostringstream readme;
  readme << in.rdbuf();
  // The marker includes its line end, so the table has to start on the very next line of the
  // README.
  const std::string begin = "<!-- reason ids: made by tests/cli/run_report_test.cpp -->\n";
  const std::string head = "| id | English text |\n|---|---|\n";
  const size_t start = readme.str().find(begin);
  // The test has to stop here if the marker is missing: npos plus the marker's length would wrap
  // round to a small offset and compare unrelated text.
  ASSERT_NE(start, std::string::npos) << "README.md lacks: " << begin;
  // The piece taken from the README is as long as the expected table. On a mismatch the whole
  // table is printed, ready to be put in under the marker.
  EXPECT_EQ(readme.str().substr(start + begin.size(), head.size() + list.size()), head + list)
      << "the README's list should be:\n"
      << head << list;
}

}  // namespace
