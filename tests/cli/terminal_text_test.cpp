// What reaches the terminal from a command-line run: the encoding the
// locale's character set asks for, and names from outside quoted where they
// hold what a terminal would obey.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::bytes;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::temp_dir;
using testing_support::write_file;

void write_text(const fs::path& path, const std::string& text) {
  write_file(path, bytes(text.begin(), text.end()));
}

// The environment of a run: the locale variables not named are unset.
std::vector<std::string> locale_env(std::vector<std::string> named) {
  // A variable that is not named is passed with an empty value, which counts as unset:
  // {"LANG=ja_JP.SJIS"} gains "LC_ALL=", "LC_CTYPE=" and "LC_MESSAGES=". The machine's own locale
  // then cannot decide the outcome.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"}) {
    bool given = false;
    for (const std::string& e : named)
      given = given || e.rfind(std::string(variable) + "=", 0) == 0;
    if (!given) named.push_back(std::string(variable) + "=");
  }
  return named;
}

enum class expected_encoding { utf8, shift_jis, euc_jp };

struct encoding_case {
  std::vector<std::string> env;
  expected_encoding encoding;
};

// None of these locales need be installed: the name tells.
TEST(TerminalText, EncodingFollowsTheCharacterTypeLocale) {
  const std::string utf8 =
      "tesk-extract: 不明なオプションです: '-x'\n"
      "詳しくは 'tesk-extract --help' を実行してください。\n";
  // The same text as utf8, spelled out in EUC-JP bytes: each Japanese character takes two, the
  // first pair \xc9\xd4 being 不. The Shift_JIS form is converted from utf8 by a helper instead.
  const std::string euc =
      "tesk-extract: \xc9\xd4\xcc\xc0\xa4\xca\xa5\xaa\xa5\xd7\xa5\xb7\xa5\xe7\xa5\xf3\xa4\xc7\xa4"
      "\xb9: '-x'\n\xbe\xdc\xa4\xb7\xa4\xaf\xa4\xcf 'tesk-extract --help' \xa4\xf2\xbc\xc2\xb9\xd4"
      "\xa4\xb7\xa4\xc6\xa4\xaf\xa4\xc0\xa4\xb5\xa4\xa4\xa1\xa3\n";
  // The language and the encoding are settled apart. For the encoding LC_ALL comes before
  // LC_CTYPE, and that before LANG: LANG=ja_JP.UTF-8 with LC_CTYPE=ja_JP.SJIS gives Shift_JIS. A
  // locale that names no character set, such as ja_JP, C or POSIX, gives UTF-8.
  const encoding_case cases[] = {
      {{"LC_MESSAGES=ja_JP"}, expected_encoding::utf8},
      {{"LC_MESSAGES=ja_JP.UTF-8", "LANG=C"}, expected_encoding::utf8},
      {{"LC_MESSAGES=ja_JP", "LANG=POSIX"}, expected_encoding::utf8},
      {{"LANG=ja_JP.UTF-8"}, expected_encoding::utf8},
      {{"LANG=ja_JP.utf8@modifier"}, expected_encoding::utf8},
      {{"LANG=ja_JP.SJIS"}, expected_encoding::shift_jis},
      {{"LANG=ja_JP.Shift_JIS"}, expected_encoding::shift_jis},
      {{"LANG=ja_JP.CP932"}, expected_encoding::shift_jis},
      {{"LANG=ja_JP.PCK"}, expected_encoding::shift_jis},
      {{"LANG=ja_JP.eucJP"}, expected_encoding::euc_jp},
      {{"LANG=ja_JP.EUC-JP"}, expected_encoding::euc_jp},
      {{"LANG=ja_JP.ujis"}, expected_encoding::euc_jp},
      {{"LANG=ja_JP.UTF-8", "LC_CTYPE=ja_JP.SJIS"}, expected_encoding::shift_jis},
      {{"LANG=ja_JP.SJIS", "LC_CTYPE=C"}, expected_encoding::utf8},
      {{"LC_ALL=ja_JP.eucJP", "LC_CTYPE=ja_JP.SJIS"}, expected_encoding::euc_jp},
      {{"LC_MESSAGES=ja_JP", "LC_CTYPE=ja_JP.PCK", "LANG=C"}, expected_encoding::shift_jis},
  };
  temp_dir work;
  for (const encoding_case& c : cases) {
    std::string traced;
    for (const std::string& e : c.env) traced += e + " ";
    SCOPED_TRACE(traced);
    // An unknown option is refused with status 2 before any source is needed, and both lines of
    // its message hold Japanese text to check the encoding by.
    const run_result r = run_program(TESK_EXE, "", work.path(), locale_env(c.env), {"-x"});
    EXPECT_EQ(r.status, 2);
    switch (c.encoding) {
      case expected_encoding::utf8:
        EXPECT_EQ(r.err, utf8);
        break;
      case expected_encoding::shift_jis:
        EXPECT_EQ(r.err, testing_support::sjis(utf8));
        break;
      case expected_encoding::euc_jp:
        EXPECT_EQ(r.err, euc);
        break;
    }
  }
}

const char kTry[] = "Try 'tesk-extract --help' for more information.\n";

// One run with the exact bytes expected on each stream, so that a raw control on either of them
// fails the case.
struct quoting_case {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

// A name that holds controls is quoted wherever it is printed; no line is
// forged and no escape sequence reaches the terminal raw.
TEST(TerminalText, NamesWithControlsAreQuotedOnEveryStream) {
  temp_dir work;
  // The cases below read this disc, so the test stops if it cannot be made.
  ASSERT_EQ(run_program(TESK_SAMPLE_DISC_EXE, "", work.path(), {}, {"disc"}).status, 0);
  fs::create_directory(work / "disc1");
  // Obeyed by a terminal, the second line would set the window title, move the cursor up, erase
  // the line there and put a green "all pictures written" in its place.
  write_text(work / "set.m3u",
             "disc1\n\033]2;owned\007\033[1A\033[2K\033[32mall pictures written\033[0m\n");
  fs::create_directory(work / "d\nx");
  // \xC2\x9B is U+009B in UTF-8, a control that starts a sequence as ESC [ does, so that "2J"
  // after it would clear the screen. The literal is split there because a hex escape takes every
  // hex digit that follows and would swallow the 2.
  write_text(work / "c1.cue",
             "FILE \"x\xC2\x9B"
             "2J.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
             "    INDEX 01 00:00:00\n");
  // Names come out in the shell's $'...' form, with \n and \a for the controls that have a letter
  // and three octal digits for other bytes. Octal escapes end after three digits, so \2332J reads
  // as byte 233 and then "2J". The cue message puts its own quotes round the quoted name.
  const quoting_case cases[] = {
      {"playlist line",
       {"-o", "out", "set.m3u"},
       1,
       "",
       "tesk-extract: disc1: no picture group found on this disc\n"
       "tesk-extract: set.m3u:2: "
       "$'\\033]2;owned\\a\\033[1A\\033[2K\\033[32mall pictures written\\033[0m': "
       "no such disc folder or image\n"
       "tesk-extract: sources: 2 read, 2 failed; pictures: 0 written, 0 kept, 0 failed\n"},
      {"argument",
       {"a\nb"},
       2,
       "",
       "tesk-extract: no such disc folder or image: $'a\\nb'\n" + std::string(kTry)},
      {"source name",
       {"-o", "out", "d\nx"},
       1,
       "",
       "tesk-extract: $'d\\nx': no picture group found on this disc\n"},
      {"cue track name",
       {"-o", "out", "c1.cue"},
       1,
       "",
       "tesk-extract: c1.cue: not a disc folder or image: the cue sheet's track file "
       "'$'x\\302\\2332J.bin'' is "
       "missing\n"},
      {"done path",
       {"-g", "3", "-o", "o\033[2J", "disc"},
       0,
       "done > $'o\\033[2J/TITLEE.BMP'\ndone > $'o\\033[2J/TITLEJ.BMP'\n"
       "done > $'o\\033[2J/ENDING.BMP'\n",
       ""},
  };
  for (const quoting_case& c : cases) {
    SCOPED_TRACE(c.what);
    const run_result r = run_program(TESK_EXE, "", work.path(), {}, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// A reason that holds a name from the disc is no text to translate or to
// walk: a track file name of 8000 ": " fails as a missing file under a
// Japanese locale on 1 MiB of stack, and one named as a text of the
// tool's is shown as given.
TEST(TerminalText, TrackNamesAreNeitherTranslatedNorWalked) {
  temp_dir work;
  std::string colons;
  for (int i = 0; i < 8000; ++i) colons += ": ";
  // The leading quote closes the file name that each sheet opens after FILE.
  const std::string sheet_end = "\" BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:00\n";
  write_text(work / "d.cue", "FILE \"x" + colons + sheet_end);
  // This name equals the English text of one of the tool's own reasons, which has a Japanese
  // translation; the expected message still shows it in English.
  write_text(work / "m.cue", "FILE \"out of memory" + sheet_end);
  const std::vector<std::string> japanese = locale_env({"LANG=ja_JP.UTF-8"});
  const struct {
    const char* cue;
    std::string err;
  } cases[] = {
      {"d.cue",
       "tesk-extract: d.cue: ディスクのフォルダーでもイメージでもありません。 cue "
       "シートのトラックファイル 'x" +
           colons + "' がありません\n"},
      {"m.cue",
       "tesk-extract: m.cue: ディスクのフォルダーでもイメージでもありません。 cue "
       "シートのトラックファイル 'out "
       "of memory' がありません\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cue);
    // ulimit counts in KiB, so 1024 is 1 MiB. The shell takes the program as $0 and the sheet as
    // $1; exec keeps the limit and replaces the shell, so the status is the program's own. If the
    // limit cannot be set, the program is not started.
    const run_result r =
        run_program("/bin/sh", "", work.path(), japanese,
                    {"-c", "ulimit -s 1024 && exec \"$0\" -o out \"$1\"", TESK_EXE, c.cue});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
