/*
 * Builds the help text in English and Japanese from fixed parts and from lists asked of the
 * program itself: the disc image extensions, the picture writers and whether drives have letters.
 * help_text joins the parts in one order for both languages, with_image_list wraps the extensions
 * into the first part, and format_words fills in the formats. cli_usage keeps both results and
 * hands out the one for the current language.
 */
#include <string>
#include <string_view>
#include <vector>

#include "disc/formats/image_kinds.h"
#include "output/picture_writers.h"
#include "platform/drives.h"
#include "program/command_line.h"
#include "texts/messages.h"

namespace {

// Each help is its text before the list of disc images, then after it.
constexpr const char* kHelpEnglishHead =
    "Usage: tesk-extract                        asks for a drive and a group\n"
    "  or:  tesk-extract [OPTION]... SOURCE...  extracts without asking\n"
    "\n"
    "Writes the still pictures of the game's discs as image files.\n"
    "SOURCE is a disc folder, a disc image (";
// Then the text after the list, the drive sentence, the text up to the
// format words, and the text after them.
constexpr const char* kHelpEnglishMiddle =
    " or an .m3u (.m3u8) playlist of them, one per line\n"
    "relative to the playlist's folder.";
// Where drive letters are sources, the sentence that says so.
constexpr const char* kHelpEnglishDrive = " A drive\n(Q: or Q:\\) is a SOURCE too.";
// Ends inside the line of --format, without a newline, because format_words goes straight after
// it. The part that follows starts with the newline that closes the line.
constexpr const char* kHelpEnglishRest =
    "\n"
    "With several sources each gets a subfolder named after it (disc1.cue: disc1),\n"
    "and the last line on standard error counts the sources and pictures.\n"
    "Long options may be shortened to any unambiguous beginning.\n"
    "\n"
    "  -g, --groups=LIST   groups to write: numbers from 1 to 4 separated by commas,\n"
    "                      or all (default); with all, a group that a disc does\n"
    "                      not hold is skipped with a note\n"
    "                        1 Play Result, 2 Disc change, 3 Title (+GameOver),\n"
    "                        4 System menu\n"
    "  -o, --output=DIR    folder for the pictures, made with its parents when\n"
    "                      missing (default: the current folder)\n"
    "  -f, --format=FMT    ";

// After the format words.
constexpr const char* kHelpEnglishEnd =
    "\n"
    "  -n, --no-clobber    keep existing picture files, those pictures not written\n"
    "  -c, --check-ecm     decode each ECM image whole once to check its checksum\n"
    "                      (a second or so for a full disc)\n"
    "  -r, --report=FILE   write a JSON report of the run to FILE (- for standard\n"
    "                      output, which then gets no 'done' lines)\n"
    "  -s, --checksums     write SHA256SUMS of the pictures into each folder\n"
    "  -q, --quiet         no 'done' lines, 'kept' notes or progress line\n"
    "  -v, --verify        check each source instead of extracting: read it whole\n"
    "                      and hold its tracks against the dats, or without one\n"
    "                      check what the image carries; a line for each source\n"
    "  -d, --dat=FILE      a dat to check against (Logiqx XML or clrmamepro text,\n"
    "                      or a zip holding one); repeatable; without -v the\n"
    "                      sources are extracted and checked in one run\n"
    "  -h, --help          this text\n"
    "  -V, --version       version and build facts\n"
    "\n"
    "Exit status: 0 when every picture of every group run was written (or kept\n"
    "under -n) and every source checked matched, 1 when a picture, group or source\n"
    "failed or did not match, 2 for a usage error.\n"
    "\n"
    "Report bugs to the project's issue tracker, with the output of\n"
    "'tesk-extract --version'.\n";

// The Japanese parts are cut at the same places as the English ones and joined by the same code.
// An option added or changed in one language must be changed in the other by hand.
constexpr const char* kHelpJapaneseHead =
    "使い方: tesk-extract                        対話: ドライブとグループを聞きます\n"
    "  または: tesk-extract [OPTION]... SOURCE...  聞かずに取り出します\n"
    "\n"
    "ゲームのディスクの静止画を画像ファイルに書き出します。\n"
    "SOURCE はディスクのフォルダー、ディスクイメージ (";
// Begins with the separator because it goes on right after the bracket that closes the image list.
constexpr const char* kHelpJapaneseMiddle =
    "、\n"
    "またはそれらを一行に一つ、プレイリストのフォルダーから書いた\n"
    ".m3u (.m3u8) です。";
// Starts a line of its own, where the English sentence goes on in the line before it.
constexpr const char* kHelpJapaneseDrive = "\nドライブ (Q: か Q:\\) も SOURCE にできます。";
constexpr const char* kHelpJapaneseRest =
    "\n"
    "SOURCE が複数のときは、それぞれの名前のサブフォルダーに書きます\n"
    "(disc1.cue: disc1)。最後の行に、ソースと画像の数を書きます。\n"
    "長いオプションは、一つに決まるところまで縮めて書けます。\n"
    "\n"
    "  -g, --groups=LIST   書くグループ: 1 から 4 の番号をコンマで区切るか、all\n"
    "                      (既定)。all のとき、ディスクにないグループは飛ばします\n"
    "                        1 Play Result、2 Disc change、3 Title (+GameOver)、\n"
    "                        4 System menu\n"
    "  -o, --output=DIR    画像のフォルダー。なければ作ります (既定: 今のフォルダー)\n"
    "  -f, --format=FMT    ";

// As in English, the leading newline ends the line of format words.
constexpr const char* kHelpJapaneseEnd =
    "\n"
    "  -n, --no-clobber    既存の画像ファイルを残し、その画像は書きません\n"
    "  -c, --check-ecm     ECM イメージをすべて読み、ECM の値が正しいか確かめます\n"
    "                      (ディスク一つで 1 s くらい)\n"
    "  -r, --report=FILE   実行の JSON レポートを FILE に書きます (- は標準出力。\n"
    "                      そのとき 'done' の行は出しません)\n"
    "  -s, --checksums     各フォルダーに画像の SHA256SUMS を書きます\n"
    "  -q, --quiet         'done' の行、残したファイルの行、進み具合の行を出しません\n"
    "  -v, --verify        取り出さずに各ソースを確かめます: すべて読み、\n"
    "                      トラックを dat と比べます。dat がなければイメージの\n"
    "                      持つ検査をします\n"
    "  -d, --dat=FILE      比べる dat (Logiqx XML か clrmamepro のテキスト、\n"
    "                      またはそれを入れた zip)。何度でも書けます。-v が\n"
    "                      なければ取り出しと確かめを一度にします\n"
    "  -h, --help          この説明\n"
    "  -V, --version       版と作りの情報\n"
    "\n"
    "終了ステータス: すべての画像が書けた (-n で残した) うえ、確かめたソースが\n"
    "すべて一致したとき 0、画像、グループ、ソースのどれかが失敗したか\n"
    "一致しなかったとき 1、使い方の誤りのとき 2。\n"
    "\n"
    "不具合は 'tesk-extract --version' の出力とともに、プロジェクトの\n"
    "issue tracker に書いてください。\n";

// The writers' names, the first the default: "bmp (default) or png".
std::string format_words(bool japanese) {
  // The words are joined so that any number of writers reads as a sentence: three names a, b and c
  // give "a (default), b or c", and a single one gives "a (default)".
  std::string words;
  const size_t count = picture_writer_count();
  for (size_t i = 0; i < count; ++i) {
    // The separator is chosen before the word it precedes: the last word gets "or", the ones
    // between get a comma, and the first gets none.
    if (i > 0) words += i + 1 < count ? (japanese ? "、" : ", ") : (japanese ? " か " : " or ");
    words += picture_writers()[i].name;
    if (i == 0) words += japanese ? " (既定)" : " (default)";
  }
  return words;
}

// Governs only the line breaks that with_image_list puts in. All other lines are broken by hand in
// the texts above.
constexpr size_t kHelpColumns = 79;

// Columns that text takes on a terminal: wide (two) for every character
// beyond ASCII, as the help's Japanese ones are.
size_t columns(std::string_view text) {
  // Counts UTF-8 by its lead bytes: a byte below 0x80 is one column, one from 0xC0 up starts a
  // wide character, and the continuation bytes between them add nothing. "、" is three bytes long
  // and so takes two columns.
  size_t width = 0;
  for (char c : text) {
    // char may be signed, and then bytes from 0x80 up would be negative and pass for ASCII in the
    // comparison below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      width += 1;
    } else if (byte >= 0xC0) {
      width += 2;
    }
  }
  return width;
}

// The help's head, the extensions of the disc images read and ")", wrapped
// to lines of at most kHelpColumns. English separates them with ", " and
// says what a kind's help word says; Japanese with "、".
std::string with_image_list(const char* head, bool english) {
  std::string text = head;
  // Wrapping goes on from the head's last line, which is already partly filled: the English one
  // ends at column 39. If the head had no newline, rfind would give npos, and adding 1 wraps that
  // to 0, so the whole text would be measured.
  size_t column = columns(text.substr(text.rfind('\n') + 1));
  const std::vector<image_kind> kinds = disc_image_extensions();
  for (size_t i = 0; i < kinds.size(); ++i) {
    std::string piece = english && kinds[i].help_word != nullptr
                            ? std::string(kinds[i].help_word) + " " + kinds[i].extensions
                            : std::string(kinds[i].extensions);
    // The separator or closing bracket belongs to the piece before it, so it is counted in the
    // width and cannot land alone at the start of a line.
    piece += i + 1 == kinds.size() ? ")" : english ? "," : "、";
    const std::string space = english && i > 0 ? " " : "";
    // A line may be filled exactly. At column 70, a space and a piece of 8 columns make 79 and
    // stay, while a piece of 9 makes 80 and goes to the next line. There the space is dropped, so
    // no line begins or ends with one.
    if (column + columns(space + piece) > kHelpColumns) {
      text += "\n";
      column = 0;
    } else {
      text += space;
      column += space.size();
    }
    // A piece is not split, so one wider than the limit would stand on a line of its own and run
    // over it.
    text += piece;
    column += columns(piece);
  }
  return text;
}

std::string help_text(bool japanese) {
  // The flag is turned round here, as with_image_list asks for English. It returns a std::string,
  // which is what lets the plain character pointers after it be joined with +.
  return with_image_list(japanese ? kHelpJapaneseHead : kHelpEnglishHead, !japanese) +
         (japanese ? kHelpJapaneseMiddle : kHelpEnglishMiddle) +
         (!platform_has_drive_letters() ? ""
          : japanese                    ? kHelpJapaneseDrive
                                        : kHelpEnglishDrive) +
         (japanese ? kHelpJapaneseRest : kHelpEnglishRest) + format_words(japanese) +
         (japanese ? kHelpJapaneseEnd : kHelpEnglishEnd);
}

}  // namespace

// The returned pointer stays valid until the program exits, as it points into a static string; the
// caller must not free it.
const char* cli_usage() {
  // Both texts are built on the first call and not again, so the lists they are made from must be
  // complete by then. The language is asked for on each call, so a later change of it still takes
  // effect.
  static const std::string english = help_text(false);
  static const std::string japanese = help_text(true);
  return texts_japanese() ? japanese.c_str() : english.c_str();
}
