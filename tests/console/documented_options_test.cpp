// The options as --help, the manual page, the README, the Windows guide and
// the bash completion list them: the same set everywhere, so that none drifts from the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/run.h"

namespace {

using testing_support::find_program;
using testing_support::run_program;
using testing_support::temp_dir;

std::string source_file(const std::string& name) {
  std::ifstream in(std::string(TESK_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every "-x" and "--name" that pattern's first two groups capture in the
// lines of text that line_pattern matches.
std::set<std::string> options_in(const std::string& text, const std::string& line_pattern) {
  std::set<std::string> found;
  const std::regex line(line_pattern);
  const std::regex option(R"((?:^|[^\w\\-])(?:\\?-){1,2}[a-zA-Z][a-z]*(?:\\?-[a-z]+)*)");
  std::istringstream lines(text);
  std::string l;
  while (std::getline(lines, l)) {
    if (!std::regex_search(l, line)) continue;
    for (auto it = std::sregex_iterator(l.begin(), l.end(), option); it != std::sregex_iterator();
         ++it) {
      std::string o = it->str();
      if (!o.empty() && o[0] != '-' && o[0] != '\\') o.erase(0, 1);
      o = std::regex_replace(o, std::regex(R"(\\-)"), "-");
      found.insert(o);
    }
  }
  return found;
}

// The part of text from the first line that starts with from up to the next
// that starts with to.
std::string part(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find("\n" + from);
  if (start == std::string::npos) return std::string();
  const size_t end = text.find("\n" + to, start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(DocumentedOptions, HelpManualReadmesAndCompletionAgree) {
  temp_dir work;
  const std::string help = run_program(TESK_EXE, "", work.path(), {}, {"--help"}).out;
  const std::set<std::string> from_help = options_in(help, R"(^  -[a-zA-Z], --)");
  ASSERT_GE(from_help.size(), 2u) << help;

  const std::string manual = part(source_file("doc/tesk-extract.1"), ".SH OPTIONS", ".SH ");
  EXPECT_EQ(options_in(manual, R"(^\.BR \\-[a-zA-Z] ", ")"), from_help) << "doc/tesk-extract.1";

  const std::string readme = part(source_file("README.md"), "## Command line", "## ");
  EXPECT_EQ(options_in(readme, R"(^\| `-)"), from_help) << "README.md";

  const std::string guide =
      part(source_file("doc/README-windows.txt"), "The options:", "With one disc");
  EXPECT_EQ(options_in(guide, R"(^  -[a-zA-Z][ ,])"), from_help) << "doc/README-windows.txt";

  // The completion's word list for a word that starts with "-".
  const std::string completion =
      part(source_file("doc/completion/tesk-extract"), "  if [[ $cur == -* ]]", "    [[");
  const size_t at = completion.find("-W \"");
  ASSERT_NE(at, std::string::npos) << completion;
  const size_t words = at + 4;
  EXPECT_EQ(options_in(completion.substr(words, completion.find('"', words) - words), ""),
            from_help)
      << "doc/completion/tesk-extract";
}

// The completion as bash runs it on a command line whose last word is the
// one being completed: what it offers, one word a line, and "nospace" first
// when it keeps the cursor at the word's end. compopt works only under
// readline, so a stand-in notes what is asked of it.
std::string completed(const std::filesystem::path& bash, const std::filesystem::path& cwd,
                      const std::vector<std::string>& words) {
  const std::string script =
      "source /usr/share/bash-completion/bash_completion && source \"$1\" || exit 9\n"
      "nospace=\"\"\n"
      "compopt() { [[ \" $* \" == *\" -o nospace \"* ]] && nospace=\"nospace\"\n}\n"
      "shift\n"
      "COMP_WORDS=(tesk-extract \"$@\") COMP_CWORD=$#\n"
      "COMP_LINE=\"${COMP_WORDS[*]}\" && COMP_POINT=${#COMP_LINE}\n"
      "_tesk_extract tesk-extract \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "printf '%s\\n' $nospace \"${COMPREPLY[@]}\"\n";
  std::vector<std::string> args = {"-c", script, "bash",
                                   std::string(TESK_SOURCE_DIR) + "/doc/completion/tesk-extract"};
  args.insert(args.end(), words.begin(), words.end());
  const auto run = run_program(bash.string(), "", cwd, {}, args);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

TEST(DocumentedOptions, CompletionOffersWhatTheWordCanBe) {
  const std::filesystem::path bash = find_program("bash");
  if (bash.empty() || !std::filesystem::exists("/usr/share/bash-completion/bash_completion"))
    GTEST_SKIP() << "bash-completion not installed (Debian: bash-completion)";
  temp_dir work;
  for (const char* name : {"-x.iso", "disc1.cue", "notes.txt"}) std::ofstream(work.path() / name);

  const std::string options =
      "-g\n--groups=\n-o\n--output=\n-f\n--format=\n-n\n--no-clobber\n-c\n--check-ecm\n"
      "-r\n--report=\n-s\n--checksums\n-q\n--quiet\n-v\n--verify\n-d\n--dat=\n-h\n--help\n-V\n"
      "--version\n";
  const struct {
    std::vector<std::string> words;
    std::string offered;
  } cases[] = {
      // A whole group number is a whole word: the space follows.
      {{"-g", "3"}, "3\n"},
      {{"--groups=3"}, "3\n"},
      {{"-g", "1,"}, "1,1\n1,2\n1,3\n1,4\n"},
      {{"-g", "a"}, "all\n"},
      {{"-f", "p"}, "png\n"},
      {{"--gr"}, "nospace\n--groups=\n"},
      {{"-"}, options},
      // After "--" only sources, even those that start with "-".
      {{"--", "-"}, "-x.iso\n"},
      {{"-n", "--", "--q"}, "\n"},
      {{"-g", "3", "--", "d"}, "disc1.cue\n"},
      // A "--" that is an option's value ends nothing.
      {{"-o", "--", "-"}, options},
      {{"-qo", "--", "--q"}, "--quiet\n"},
      {{"d"}, "disc1.cue\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& w : c.words) line += " " + w;
    EXPECT_EQ(completed(bash, work.path(), c.words), c.offered) << "tesk-extract" << line;
  }
}

}  // namespace
