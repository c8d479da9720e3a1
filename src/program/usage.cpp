#include <array>
#include <cstddef>
#include <string_view>

#include "platform/drives.h"
#include "program/command_line.h"
#include "texts/messages.h"

namespace {

// The texts joined at compile time, one after the other, with a single
// terminator.
template <size_t... N>
constexpr std::array<char, (N + ...) - sizeof...(N) + 1> joined(const char (&... parts)[N]) {
  std::array<char, (N + ...) - sizeof...(N) + 1> out{};
  size_t at = 0;
  for (const std::string_view part : {std::string_view(parts, N - 1)...}) {
    for (const char c : part) out[at++] = c;
  }
  return out;
}

// Each help in two parts around the sentence that makes a drive a SOURCE,
// which only hosts with drive letters show.
constexpr char kEnglishSources[] =
    "Usage: tesk-extract                        the dialogue: asks for a drive and a group\n"
    "  or:  tesk-extract [OPTION]... SOURCE...  extracts without asking\n"
    "\n"
    "Writes the still pictures of the game's discs as image files.\n"
    "SOURCE is a disc folder, a disc image (.iso, raw .bin, .cue, .chd, .mds/.mdf,\n"
    ".ccd/.img, .nrg, .cdi, .ecm) or an .m3u (.m3u8) playlist of them, one per line\n"
    "relative to the playlist's folder.";
constexpr char kEnglishDrive[] = " A drive\n(Q: or Q:\\) is a SOURCE too.";
constexpr char kEnglishRest[] =
    "\n"
    "With several sources each gets a subfolder named after it (disc1.cue: disc1).\n"
    "Long options may be shortened to any unambiguous beginning.\n"
    "\n"
    "  -g, --groups=LIST   groups to write: numbers from 1 to 4 separated by commas,\n"
    "                      or all (default); with all, a group that a disc does\n"
    "                      not hold is skipped with a note\n"
    "                        1 Play Result, 2 Disc change, 3 Title (+GameOver),\n"
    "                        4 System menu\n"
    "  -o, --output=DIR    folder for the pictures, made with its parents when\n"
    "                      missing (default: the current folder)\n"
    "  -f, --format=FMT    bmp (default) or png\n"
    "  -n, --no-clobber    keep existing picture files, those pictures not written\n"
    "  -c, --check-ecm     decode each ECM image whole once to check its checksum\n"
    "                      (a second or so for a full disc)\n"
    "  -q, --quiet         no 'done' lines and no progress line\n"
    "  -h, --help          this text\n"
    "  -V, --version       version and build facts\n"
    "\n"
    "Exit status: 0 when every picture of every group run was written (or kept\n"
    "under -n), 1 when a picture, group or source failed, 2 for a usage error.\n";

constexpr char kJapaneseSources[] =
    "使い方: tesk-extract                        対話: ドライブとグループを聞きます\n"
    "  または: tesk-extract [OPTION]... SOURCE...  聞かずに取り出します\n"
    "\n"
    "ゲームのディスクの静止画を画像ファイルに書き出します。\n"
    "SOURCE はディスクのフォルダー、ディスクイメージ (.iso、.bin、.cue、.chd、\n"
    ".mds/.mdf、.ccd/.img、.nrg、.cdi、.ecm)、\n"
    "またはそれらを一行に一つ、プレイリストのフォルダーから書いた .m3u (.m3u8) "
    "です。";
constexpr char kJapaneseDrive[] = "\nドライブ (Q: か Q:\\) も SOURCE にできます。";
constexpr char kJapaneseRest[] =
    "\n"
    "SOURCE が複数のときは、それぞれの名前のサブフォルダーに書きます (disc1.cue: disc1)。\n"
    "長いオプションは、一つに決まるところまで縮めて書けます。\n"
    "\n"
    "  -g, --groups=LIST   書くグループ: 1 から 4 の番号をコンマで区切るか、all\n"
    "                      (既定)。all のとき、ディスクにないグループは飛ばします\n"
    "                        1 Play Result、2 Disc change、3 Title (+GameOver)、\n"
    "                        4 System menu\n"
    "  -o, --output=DIR    画像のフォルダー。なければ作ります (既定: 今のフォルダー)\n"
    "  -f, --format=FMT    bmp (既定) か png\n"
    "  -n, --no-clobber    既存の画像ファイルを残し、その画像は書きません\n"
    "  -c, --check-ecm     ECM イメージをすべて読み、その ECM の値が正しいか確かめます\n"
    "                      (ディスク一つで 1 s くらい)\n"
    "  -q, --quiet         'done' の行も進み具合の行も出しません\n"
    "  -h, --help          この説明\n"
    "  -V, --version       版と作りの情報\n"
    "\n"
    "終了ステータス: すべての画像が書けた (-n で残した) とき 0、画像、グループ、\n"
    "ソースのどれかが失敗したとき 1、使い方の誤りのとき 2。\n";

constexpr auto kHelpEnglish = joined(kEnglishSources, kEnglishRest);
constexpr auto kHelpEnglishDrives = joined(kEnglishSources, kEnglishDrive, kEnglishRest);
constexpr auto kHelpJapanese = joined(kJapaneseSources, kJapaneseRest);
constexpr auto kHelpJapaneseDrives = joined(kJapaneseSources, kJapaneseDrive, kJapaneseRest);

}  // namespace

const char* cli_usage() {
  const bool drives = platform_has_drive_letters();
  if (texts_japanese()) return drives ? kHelpJapaneseDrives.data() : kHelpJapanese.data();
  return drives ? kHelpEnglishDrives.data() : kHelpEnglish.data();
}
