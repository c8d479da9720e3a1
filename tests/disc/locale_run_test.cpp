// File names, drive letters and cue sheet keywords match as ASCII whatever
// the user's locale: runs under a Turkish locale, where the C library folds
// 'I' and 'i' to other letters, give what the same runs give on the plain disc.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "support/disc_builder.h"
#include "support/disc_fixture.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using namespace disc_builder;
using namespace testing_support;

using file_map = std::map<std::string, bytes>;

std::string lower(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

// The fixture disc's files. Menu entry 3 reads TITLE.PRG, TITLEE.*, TITLEJ.*,
// ENDING.* and COMMON.DAT: most of its names hold an I.
std::map<std::string, bytes> title_files() { return disc_fixture::make_sample().build().files; }

std::vector<iso_file> iso_files(bool lower_case) {
  std::vector<iso_file> files;
  for (const auto& [name, data] : title_files())
    files.push_back({(lower_case ? lower(name) : name) + ";1", data});
  return files;
}

// True when the C library, with the locale built in root loaded, folds 'i'
// to something other than 'I'. Asked in a child process: loading a locale
// from LOCPATH leaves memory behind that a leak checker would report.
bool folds_i_apart(const fs::path& root) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("LOCPATH", root.c_str(), 1);
    const locale_t turkish = ::newlocale(LC_ALL_MASK, "tr_TR.UTF-8", static_cast<locale_t>(0));
    ::_exit(turkish != static_cast<locale_t>(0) && ::toupper_l('i', turkish) != 'I' ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct locale_case {
  const char* name;
  char drive;
  // Writes the disc into the folder and returns what the drive variable names.
  std::function<fs::path(const fs::path&)> make;
};

const locale_case kCases[] = {
    {"folder_of_lower_case_names", 'q',
     [](const fs::path& folder) {
       for (const auto& [name, data] : title_files()) write_file(folder / lower(name), data);
       return folder;
     }},
    {"image_of_lower_case_names", 'q',
     [](const fs::path& folder) {
       return write_disc(disc_format::iso, build_iso(iso_files(true)), folder);
     }},
    {"drive_letter_i", 'i',
     [](const fs::path& folder) {
       disc_fixture::disc{title_files()}.write(folder);
       return folder;
     }},
    {"lower_case_cue_sheet", 'q',
     [](const fs::path& folder) {
       write_file(folder / "disc.bin", wrap_raw(build_iso(iso_files(false)), 1));
       write_text(folder / "disc.cue",
                  "file \"disc.bin\" binary\n  track 01 mode1/2352\n    index 01 00:00:00\n");
       return folder / "disc.cue";
     }},
};

void PrintTo(const locale_case& c, std::ostream* os) { *os << c.name; }

class TurkishLocale : public ::testing::TestWithParam<locale_case> {
protected:
  // Builds the locale into a folder of its own once, and runs entry 3 on the
  // plain disc under it for reference. What goes wrong here fails each test
  // (in SetUp) rather than skipping it.
  static void SetUpTestSuite() {
    const fs::path localedef = find_program("localedef");
    if (localedef.empty()) {
      skip_ = "libc-bin's localedef not found: no locale can be built";
      return;
    }
    if (!has_sources(localedef)) {
      skip_ = "locales not installed: localedef has no tr_TR or UTF-8 sources";
      return;
    }
    root_ = new temp_dir;
    error_ = prepare(localedef);
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  void SetUp() override {
    if (root_ == nullptr) GTEST_SKIP() << skip_;
    ASSERT_EQ(error_, "");
  }

  // Whether the locale and character map sources are where localedef looks
  // for them: its help names the folder of character maps, beside which
  // lies the folder of locale sources.
  static bool has_sources(const fs::path& localedef) {
    const run_result help = run_program(localedef.string(), "", fs::current_path(), {}, {"--help"});
    const std::string key = "character maps : ";
    const size_t at = help.out.find(key);
    if (at == std::string::npos) return false;
    const size_t end = help.out.find('\n', at);
    const fs::path charmaps = help.out.substr(at + key.size(), end - at - key.size());
    return (fs::exists(charmaps / "UTF-8") || fs::exists(charmaps / "UTF-8.gz")) &&
           fs::exists(charmaps.parent_path() / "locales" / "tr_TR");
  }

  // Empty when the locale and the reference run are ready, else what failed.
  static std::string prepare(const fs::path& localedef) {
    // An output path with a folder in it: a bare name would go into the
    // system's locale archive.
    const fs::path locale = root_->path() / "tr_TR.UTF-8";
    const run_result made = run_program(localedef.string(), "", root_->path(), {},
                                        {"-i", "tr_TR", "-f", "UTF-8", locale.string()});
    if (made.status != 0) return "localedef failed: " + made.out + made.err;
    env_ = {"LOCPATH=" + root_->path().string(), "LC_ALL=tr_TR.UTF-8"};
    // The C library does not free its copy of LOCPATH when it loads a locale: a leak
    // checker in the tool must not count it.
    write_text(root_->path() / "leaks.supp", "leak:argz_add_sep\n");
    env_.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" +
                   (root_->path() / "leaks.supp").string());

    if (!folds_i_apart(root_->path())) return "the locale built does not fold i apart from I";

    const fs::path disc = root_->path() / "disc";
    fs::create_directory(disc);
    disc_fixture::disc{title_files()}.write(disc);
    reference_ = run(disc, 'q', root_->path() / "reference");
    reference_files_ = files_in(root_->path() / "reference");
    // Under a UTF-8 locale the texts go out as UTF-8.
    if (reference_.status != 0 || reference_files_.size() != 3 ||
        reference_.out.find("ゲームディスク") == std::string::npos)
      return "the reference run failed: " + reference_.out;
    return "";
  }

  // Runs entry 3 with the drive letter naming drive; the pictures go to out.
  static run_result run(const fs::path& drive, char letter, const fs::path& out) {
    fs::create_directory(out);
    std::vector<std::string> env = env_;
    env.push_back(std::string("TESK_DRIVE_") + ascii_upper(letter) + "=" + drive.string());
    return run_tool(std::string(1, letter) + "\n3\n", out, env);
  }

  static temp_dir* root_;
  static std::string error_;
  static std::string skip_;  // why no locale is built here
  static std::vector<std::string> env_;
  static run_result reference_;
  static file_map reference_files_;
};

temp_dir* TurkishLocale::root_ = nullptr;
std::string TurkishLocale::error_;
std::string TurkishLocale::skip_;
std::vector<std::string> TurkishLocale::env_;
run_result TurkishLocale::reference_;
file_map TurkishLocale::reference_files_;

TEST_P(TurkishLocale, FindsWhatThePlainDiscGives) {
  const locale_case& c = GetParam();
  temp_dir work;
  const fs::path disc = work / "disc";
  fs::create_directory(disc);
  const run_result r = run(c.make(disc), c.drive, work / "out");
  EXPECT_EQ(r.out, reference_.out);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(files_in(work / "out") == reference_files_);
}

INSTANTIATE_TEST_SUITE_P(Discs, TurkishLocale, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
