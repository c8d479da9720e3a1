// The whole dialogue through the built executable, byte for byte.
#include <gtest/gtest.h>

#include "support/run.h"
#include "support/text.h"

using namespace testing_support;

namespace {

// One row of the table: the whole of standard input goes in, and the exact output and exit status
// must come out. The test puts drive_prompt_text() in front of the expected text itself, so rows
// give only what follows the prompt.
struct dialogue_case {
  const char* name;
  // A std::string and not a const char*, because the nul_drive row holds a zero byte that would
  // otherwise end the input early.
  std::string input;
  std::string expected_after_banner;  // output after the drive prompt's line end
  int status;
};

const std::string kBadDrive = sjis("Error!  ドライブが無効です。\n");
// The menu is already printed when a number is refused, so rows put menu_text() before this;
// kBadDrive stands alone.
const std::string kBadNumber = error_line(-501, "Image No.");

// GoogleTest finds this by argument type, so it must stay in the namespace of dialogue_case;
// without it a failure would dump the struct's raw bytes.
void PrintTo(const dialogue_case& c, std::ostream* os) { *os << c.name; }

class DialogueTest : public ::testing::TestWithParam<dialogue_case> {};

TEST_P(DialogueTest, PrintsExactTextAndExitStatus) {
  const dialogue_case& c = GetParam();
  // Nothing is written into this folder, so a menu entry that is accepted shows itself by its -201
  // lines for the files it cannot find.
  temp_dir disc;
  temp_dir out;
  run_result r = run_tool(c.input, out.path(), {"TESK_DRIVE_Q=" + disc.path().string()});
  EXPECT_EQ(r.out, drive_prompt_text() + c.expected_after_banner);
  // Error texts belong to standard output here; standard error must stay empty even when the
  // status is 255.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogueTest,
    ::testing::Values(dialogue_case{"quit", "q\n0\n", menu_text(), 0},
                      dialogue_case{"quit_without_final_line_end", "Q\n0", menu_text(), 0},
                      dialogue_case{"drive_line_with_more_text", "q:\\ and more\n0 quit\n",
                                    menu_text(), 0},
                      dialogue_case{"end_of_input_at_drive", "", kBadDrive, 255},
                      dialogue_case{"empty_drive_line", "\nq\n0\n", kBadDrive, 255},
                      dialogue_case{"blank_first", " q\n0\n", kBadDrive, 255},
                      dialogue_case{"digit_drive", "1\n0\n", kBadDrive, 255},
                      dialogue_case{"high_byte_drive", "\xe3\x81\x82\n0\n", kBadDrive, 255},
                      dialogue_case{"nul_drive", std::string("\0\n0\n", 4), kBadDrive, 255},
                      dialogue_case{"end_of_input_at_number", "q\n", menu_text() + kBadNumber, 255},
                      dialogue_case{"empty_number_line", "q\n\n", menu_text() + kBadNumber, 255},
                      dialogue_case{"number_five", "q\n5\n", menu_text() + kBadNumber, 255},
                      dialogue_case{"number_nine", "q\n9\n", menu_text() + kBadNumber, 255},
                      dialogue_case{"number_letter", "q\nx\n", menu_text() + kBadNumber, 255},
                      dialogue_case{"number_blank_first", "q\n 1\n", menu_text() + kBadNumber, 255},
                      dialogue_case{"number_below_zero", "q\n/\n", menu_text() + kBadNumber, 255},
                      dialogue_case{"ten_is_entry_one", "q\n10\n",
                                    menu_text() + error_line(-201, "q:\\RESULT.PRG"), 255},
                      dialogue_case{"upper_case_kept", "Q\n2\n",
                                    menu_text() + error_line(-201, "Q:\\CHANGE.PRG"), 255},
                      dialogue_case{"entry_three_runs_both_jobs", "q\n3\n",
                                    menu_text() + error_line(-201, "q:\\TITLE.PRG") +
                                        error_line(-201, "q:\\COMMON.DAT"),
                                    255},
                      dialogue_case{"entry_four_runs_both_jobs", "q\n4\n",
                                    menu_text() + error_line(-201, "q:\\MENUEN.PRG") +
                                        error_line(-201, "q:\\COMMON.DAT"),
                                    255}),
    [](const ::testing::TestParamInfo<dialogue_case>& info) { return info.param.name; });

// No drive variable is set, since answer 0 quits before a disc file is needed.
TEST(Dialogue, WritesUtf8UnderAUtf8Locale) {
  temp_dir out;
  run_result r = run_tool("q\n0\n", out.path(), {"LC_ALL=C.UTF-8"});
  EXPECT_NE(r.out.find("ゲームディスクが入っているドライブ名を入力して下さい。\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("4 : システムメニュー  (Disc1-4)\n"), std::string::npos);
  EXPECT_EQ(r.status, 0);
}

TEST(Dialogue, LongLinesAndEveryByteAreSafe) {
  temp_dir out;
  std::string noise;
  for (int i = 0; i < 256; ++i) {
    // A line feed would end the answer early and leave the remaining noise to be read as the next
    // one. The other 255 values stay, so the drive line is 1 + 100000 + 255 = 100256 bytes long,
    // and its tail must be consumed before the 0 is read.
    if (i != '\n') noise += static_cast<char>(i);
  }
  run_result r =
      run_tool("q" + std::string(100000, 'x') + noise + "\n0" + noise + "\n", out.path());
  EXPECT_EQ(r.out, drive_prompt_text() + menu_text());
  EXPECT_EQ(r.status, 0);
}

}  // namespace
