// The reporter: every code range and its output.
#include "report/errormes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "common/ascii.h"
#include "program/command_line.h"
#include "texts/con_out.h"
#include "texts/reasons.h"

namespace {

// One call of errormes with what it returns and prints; label may be null, which is a case of its
// own.
struct report_case {
  int code;
  const char* label;
  result_t result;
  const char* printed;  // UTF-8
};

// The code and label as a test name: "m201_q__RESULT_PRG", "m105_null".
std::string case_name(const report_case& c) {
  // GoogleTest allows only letters, digits and underscores in these names and wants each one
  // different. A minus sign therefore becomes "m" and other characters become "_": -201 with
  // "%s%n" gives "m201__s_n". A new row must not end up with the name of another.
  std::string name = c.code < 0 ? "m" : "";
  name += std::to_string(c.code < 0 ? -c.code : c.code);
  name += '_';
  if (c.label == nullptr) return name + "null";
  for (const char* p = c.label; *p != '\0'; ++p)
    name += ascii_is_letter(*p) || ascii_is_digit(*p) ? *p : '_';
  return name;
}
// GoogleTest finds this by its name and argument type; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const report_case& c, std::ostream* os) { *os << case_name(c); }

class ErrormesTest : public ::testing::TestWithParam<report_case> {};

TEST_P(ErrormesTest, PrintsOnceAndReturns) {
  const report_case& c = GetParam();
  // The encoding is shared by the whole program and other tests change it, so it is set here
  // rather than taken as found.
  con_set_encoding(text_encoding::utf8);
  ::testing::internal::CaptureStdout();
  result_t result = errormes(c.code, c.label);
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(printed, c.printed);
}

// Codes from 0 up come back unchanged and -1 stays -1, all without output; the other negative
// codes print and return -1. Those down to -199 without a text of their own print only the prefix,
// those from -200 on add the label. A null label there makes errormes report itself with -501,
// hence the second "Error!". The "%s%n" row shows that a label is printed as given, not used as a
// format.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrormesTest,
    ::testing::Values(
        report_case{0, "x", 0, ""}, report_case{7, nullptr, 7, ""}, report_case{-1, "x", -1, ""},
        report_case{-105, nullptr, -1, "Error!  ドライブが無効です。\n"},
        report_case{-105, "label", -1, "Error!  ドライブが無効です。\n"},
        report_case{-150, "label", -1, "Error!  "}, report_case{-2, nullptr, -1, "Error!  "},
        report_case{-199, "label", -1, "Error!  "},
        report_case{-200, "label", -1, "Error!  in label\n"},
        report_case{-999, "label", -1, "Error!  in label\n"},
        report_case{-201, "q:\\RESULT.PRG", -1,
                    "Error!  ファイルが見つかりません。> q:\\RESULT.PRG\n"},
        report_case{-202, "SAVE", -1, "Error!  このファイルは非対応です。> SAVE\n"},
        report_case{-501, "cut_0img", -1, "Error!  不正な引数が入力されました。in cut_0img\n"},
        report_case{-503, "dec_ss_tile", -1, "Error!  メモリが確保できません。in dec_ss_tile\n"},
        report_case{-504, "check_prs", -1, "Error!  参照位置が正しくありません。in check_prs\n"},
        report_case{-505, "check_prs", -1, "Error!  データ領域を超えました。in check_prs\n"},
        report_case{-601, "fread_chk", -1,
                    "Error!  ファイルの読み込みに失敗しました。in fread_chk\n"},
        report_case{-602, "bmp_out", -1, "Error!  ファイルの書き込みに失敗しました。in bmp_out\n"},
        report_case{-501, nullptr, -1, "Error!  Error!  不正な引数が入力されました。in errormes\n"},
        report_case{-999, nullptr, -1, "Error!  Error!  不正な引数が入力されました。in errormes\n"},
        report_case{-201, "%s%n", -1, "Error!  ファイルが見つかりません。> %s%n\n"}),
    [](const ::testing::TestParamInfo<report_case>& info) { return case_name(info.param); });

TEST(ConOut, WritesShiftJisBytesByDefault) {
  // Under this encoding the ten Japanese characters come out as ten byte pairs, \x83\x68 for ド and
  // so on, while the ASCII prefix stays the same.
  con_set_encoding(text_encoding::shift_jis);
  ::testing::internal::CaptureStdout();
  result_t result = errormes(-105, nullptr);
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, -1);
  // ド ラ イ ブ が 無 効 で す 。
  EXPECT_EQ(printed,
            "Error!  \x83\x68\x83\x89\x83\x43\x83\x75\x82\xaa\x96\xb3\x8c\xf8\x82\xc5\x82\xb7"
            "\x81\x42\n");
}

// Every character of the command line's Japanese texts has its Shift_JIS
// pair: each three-byte UTF-8 character becomes two bytes.
TEST(ConOut, EveryJapaneseNoteConverts) {
  // The language is shared by the whole program, so it is set back to English at the end for the
  // tests that follow.
  errormes_set_japanese(true);
  con_set_encoding(text_encoding::shift_jis);
  // The pass after the last note checks the usage text. press_enter has to stay the last note: one
  // placed after it would not be reached by this loop.
  for (int id = 0; id <= static_cast<int>(note::press_enter) + 1; ++id) {
    const std::string utf8 =
        id <= static_cast<int>(note::press_enter) ? note_text(static_cast<note>(id)) : cli_usage();
    size_t wide = 0;
    // A byte from 0xE0 up starts a character of three bytes, which has to shrink to two, so the
    // text loses one byte for each: 不明 has 6 bytes and becomes 4. A character without a pair
    // passes unconverted and leaves the result too long.
    for (unsigned char c : utf8) wide += c >= 0xE0 ? 1 : 0;
    EXPECT_EQ(con_own_text(utf8).size(), utf8.size() - wide) << utf8;
  }
  for (size_t id = 1; id <= reason_count(); ++id) {
    const std::string utf8 = reason_text(reason(static_cast<reason_id>(id)));
    size_t wide = 0;
    for (unsigned char c : utf8) wide += c >= 0xE0 ? 1 : 0;
    // A reason without any Japanese character was left untranslated; the length check alone would
    // accept it, as ASCII keeps its length.
    EXPECT_GT(wide, 0u) << reason_name(static_cast<reason_id>(id));
    EXPECT_EQ(con_own_text(utf8).size(), utf8.size() - wide) << utf8;
  }
  errormes_set_japanese(false);
}

// Every id has a stable name of its own (what scripts match) and a text of
// its own in each language; none has neither.
TEST(Reasons, EveryIdNamedOnce) {
  // texts is indexed by the language flag, 0 for English and 1 for Japanese, so a text must differ
  // from the others in its own language only.
  std::set<std::string> names, texts[2];
  for (size_t id = 1; id <= reason_count(); ++id) {
    const reason_id r = static_cast<reason_id>(id);
    const std::string name = reason_name(r);
    EXPECT_TRUE(!name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    })) << name;
    // insert tells by its second member whether the name was new, which catches two ids that share
    // one.
    EXPECT_TRUE(names.insert(name).second) << name;
    for (bool japanese : {false, true}) {
      errormes_set_japanese(japanese);
      const std::string text = reason_text(r);
      EXPECT_FALSE(text.empty()) << name;
      EXPECT_TRUE(texts[japanese].insert(text).second) << name << ": " << text;
    }
  }
  errormes_set_japanese(false);
  // A few names are fixed literally, since a renamed id would still pass the loop above; "none" is
  // checked here because the loop does not cover it.
  EXPECT_STREQ(reason_name(reason_id::none), "none");
  EXPECT_STREQ(reason_name(reason_id::chd_hunk_crc), "chd_hunk_crc");
  EXPECT_STREQ(reason_name(reason_id::out_of_memory), "out_of_memory");
  EXPECT_STREQ(reason_name(reason_id::cue_track_missing), "cue_track_missing");
}

// Representative reasons in both languages: numbers and names put in as
// given (a name is never taken for a reason, whatever it says), a cause told
// after its reason.
TEST(Reasons, Rendering) {
  // Each row is rendered in both languages. Names that read like the tool's own texts, such as
  // "out of memory" or one with %u and %s in it, have to come out untouched, and so does the ": "
  // inside '../a: b.bin', although the same sign joins a reason to its cause.
  const struct {
    reason given;
    const char* english;
    const char* japanese;
  } cases[] = {
      {{reason_id::chd_version_unsupported, 3},
       "CHD version 3 is not supported",
       "CHD の版 3 には対応していません"},
      {reason(reason_id::chd_map_damaged).because(reason_id::chd_hunk_crc),
       "CHD map is damaged: its CRC does not match",
       "CHD のマップが壊れています: CRC が合いません"},
      {reason(reason_id::chd_map_damaged).because(reason_id::chd_map_too_long),
       "CHD map is damaged: longer than its hunks can need",
       "CHD のマップが壊れています: ハンクに要る長さを超えています"},
      {reason(reason_id::chd_hunk_damaged, 23).because(reason_id::compressed_data_damaged),
       "CHD hunk 23 is damaged: damaged compressed data",
       "CHD のハンク 23 が壊れています: 圧縮データが壊れています"},
      {[] {
         // This text needs a number and a name together, so the name is set after the reason is
         // made with its number.
         reason r(reason_id::chd_hunk_codec_unknown, 7);
         r.name = "abcd";
         return r;
       }(),
       "CHD hunk 7 uses an unknown codec 'abcd'",
       "CHD のハンク 7 は不明なコーデック 'abcd' を使っています"},
      {{reason_id::cue_track_missing, "x.bin"},
       "the cue sheet's track file 'x.bin' is missing",
       "cue シートのトラックファイル 'x.bin' がありません"},
      {reason(reason_id::cue_track_refused, "../a: b.bin").because(reason_id::name_leaves_folder),
       "the cue sheet's track file '../a: b.bin' is refused: it leads out of the sheet's folder",
       "cue シートのトラックファイル '../a: b.bin' は使えません: "
       "シートのフォルダーの外を指しています"},
      {{reason_id::cue_track_missing, "out of memory"},
       "the cue sheet's track file 'out of memory' is missing",
       "cue シートのトラックファイル 'out of memory' がありません"},
      {{reason_id::cue_track_not_a_file, "CHD hunk %u is damaged: %s"},
       "the cue sheet's track file 'CHD hunk %u is damaged: %s' cannot be opened as a file",
       "cue シートのトラックファイル 'CHD hunk %u is damaged: %s' をファイルとして開けません"},
      {reason_id::not_a_disc_image,
       "not a disc image: no ISO 9660 volume, raw data track or readable cue sheet",
       "ディスクイメージではありません: ISO 9660 のボリュームも、raw のデータトラックも、読める "
       "cue シートもありません"},
      {reason_id::folder_unreadable, "the folder cannot be read", "フォルダーを読めません"},
      {{reason_id::mds_version_unsupported, 2},
       "MDS version 2 is not supported",
       "MDS の版 2 には対応していません"},
      {reason_id::ecm_checksum, "ECM checksum mismatch", "ECM のチェックサムが合いません"},
      {reason_id::out_of_memory, "out of memory", "メモリが確保できません"},
      {reason(), "", ""},
  };
  for (bool japanese : {false, true}) {
    errormes_set_japanese(japanese);
    for (const auto& c : cases)
      EXPECT_EQ(reason_text(c.given), japanese ? c.japanese : c.english) << c.english;
  }
  // With true as second argument only the tool's own words are converted to the terminal's
  // encoding. The name's bytes \xE3\x81\x82 stay as given, although they form a character that has
  // a Shift_JIS pair. Japanese is still set from the last pass of the loop.
  con_set_encoding(text_encoding::shift_jis);
  EXPECT_EQ(reason_text({reason_id::cue_track_missing, "\xE3\x81\x82.bin"}, true),
            con_own_text("cue シートのトラックファイル '") + "\xE3\x81\x82.bin" +
                con_own_text("' がありません"));
  errormes_set_japanese(false);
}

// The text holds ASCII with a backslash and a tilde, an é that has no pair here, and a three-byte
// character cut off after two bytes; none of it may change or be dropped.
TEST(ConOut, AsciiAndUnknownBytesPassUnchanged) {
  const char text[] = "q:\\A~ \xc3\xa9 \xe3\x81";
  char out[sizeof text];
  // The length leaves out the closing zero, and the result is compared by the count returned. A
  // buffer of the input's size is enough, since the conversion turns three bytes into two or
  // copies them.
  unsigned long n = con_to_sjis(text, sizeof text - 1, out, sizeof out);
  EXPECT_EQ(std::string(out, n), std::string(text, sizeof text - 1));
}

}  // namespace
