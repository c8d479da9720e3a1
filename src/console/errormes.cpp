/*
 * Turns failure codes and notes into the tool's messages, in Japanese or English, around the
 * shared g_state. In the dialogue errormes prints at once; after errormes_to_stderr it keeps the
 * first failure as text, until errormes_take_held hands it out and makes room for the next. The
 * file in hand must be set before a failure, because its name goes into the held text, while the
 * source is read when a line is printed. Notes share the table with the codes and go straight to
 * standard error through print_line.
 */
#include "console/errormes.h"

#include <cstring>
#include <string>

#include "console/con_out.h"
#include "platform/ascii.h"
#include "platform/os_error.h"

namespace {

// One message in both languages: a failure code's (the dialogue's Japanese
// text) or a note of the command line's.
struct message {
  result_t code;         // 0 for a note
  note id;               // a note's
  const char* japanese;  // the dialogue's text before the label
  // Command-line messages in Japanese use it too; English ones put the label in parentheses
  // instead.
  const char* joiner;    // what the dialogue puts between text and label
  // In a note, each %s must stand for the same argument in both languages, since note_line fills
  // them by position.
  const char* english;
};

// It equals a real note, so a search by note has to test the code as well.
constexpr note kNoNote = note::kept;  // unused for code messages

#if defined(_WIN32)
// Joined into the help by literal concatenation right before a newline, so it carries none at its
// end.
#define TESK_DRIVE_HELP " A drive\n(Q: or Q:\\) is a SOURCE too."
#define TESK_DRIVE_HELP_JA "\nドライブ (Q: か Q:\\) も SOURCE にできます。"
#else
// Defined empty rather than left undefined, because the help texts name both macros on every
// platform.
#define TESK_DRIVE_HELP ""
#define TESK_DRIVE_HELP_JA ""
#endif

// Must not contain "%s", nor may the Japanese text: note_line would take it for a place to fill.
constexpr const char* kHelpEnglish =
    "Usage: tesk-extract                        the dialogue: asks for a drive and a group\n"
    "  or:  tesk-extract [OPTION]... SOURCE...  extracts without asking\n"
    "\n"
    "Writes the still pictures of the game's discs as image files.\n"
    "SOURCE is a disc folder, a disc image (.iso, raw .bin, .cue, .chd, .mds/.mdf,\n"
    ".ccd/.img, .nrg, .cdi, .ecm) or an .m3u (.m3u8) playlist of them, one per line\n"
    "relative to the playlist's folder." TESK_DRIVE_HELP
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

constexpr const char* kHelpJapanese =
    "使い方: tesk-extract                        対話: ドライブとグループを聞きます\n"
    "  または: tesk-extract [OPTION]... SOURCE...  聞かずに取り出します\n"
    "\n"
    "ゲームのディスクの静止画を画像ファイルに書き出します。\n"
    "SOURCE はディスクのフォルダー、ディスクイメージ (.iso、.bin、.cue、.chd、\n"
    ".mds/.mdf、.ccd/.img、.nrg、.cdi、.ecm)、\n"
    "またはそれらを一行に一つ、プレイリストのフォルダーから書いた .m3u (.m3u8) "
    "です。" TESK_DRIVE_HELP_JA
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

// Messages of the codes of -200 and below, then the notes; "%s" in a note
// stands for its detail.
constexpr message kMessages[] = {
    {RES_NOT_FOUND, kNoNote, "ファイルが見つかりません。", "> ", "file not found"},
    {RES_UNSUPPORTED, kNoNote, "このファイルは非対応です。", "> ", "file not supported"},
    {RES_BAD_ARG, kNoNote, "不正な引数が入力されました。", "in ", "invalid argument"},
    {RES_NO_MEMORY, kNoNote, "メモリが確保できません。", "in ", "memory cannot be obtained"},
    {RES_BAD_REFERENCE, kNoNote, "参照位置が正しくありません。", "in ", "bad reference position"},
    {RES_OUT_OF_DATA, kNoNote, "データ領域を超えました。", "in ", "data area exceeded"},
    {RES_READ_FAILED, kNoNote, "ファイルの読み込みに失敗しました。", "in ", "read failed"},
    {RES_WRITE_FAILED, kNoNote, "ファイルの書き込みに失敗しました。", "in ", "write failed"},
    {0, note::kept, "既存のファイルを残しました。", "", "kept: the file exists"},
    {0, note::not_written, "書き込まれていません。", "", "not written"},
    {0, note::not_a_file, "書き込まれていません。この名前はファイルではないものが使っています。",
     "", "not written: the name is taken by something that is not a file"},
    {0, note::not_on_disc, "このディスクにありません。グループ %s を飛ばしました。", "",
     "not on this disc: group %s skipped"},
    {0, note::no_group, "このディスクに画像のグループが見つかりません。", "",
     "no picture group found on this disc"},
    {0, note::not_a_disc, "ディスクのフォルダーでもイメージでもありません。", "",
     "not a disc folder or image"},
    {0, note::damaged, "ディスクイメージが壊れています: %s", "", "%s"},
    {0, note::cannot_make_folder, "フォルダーを作れません。", "", "cannot make the folder"},
    {0, note::unknown_option, "不明なオプションです: '%s'", "", "unknown option '%s'"},
    {0, note::ambiguous_option, "どのオプションか決まりません: '%s'", "", "ambiguous option '%s'"},
    {0, note::bad_groups,
     "グループの指定が正しくありません: '%s' (1 から 4 の番号をコンマで区切るか all)", "",
     "invalid group list '%s' (numbers 1 to 4 separated by commas, or all)"},
    {0, note::bad_format, "形式が正しくありません: '%s' (bmp か png)", "",
     "invalid format '%s' (bmp or png)"},
    {0, note::needs_value, "オプション '%s' には値が必要です", "", "option '%s' needs a value"},
    {0, note::takes_no_value, "オプション '%s' は値を取りません", "", "option '%s' takes no value"},
    {0, note::empty_output, "出力フォルダーが空です", "", "the output folder is empty"},
    {0, note::no_source, "SOURCE がありません", "", "no SOURCE given"},
    {0, note::no_such_source, "ディスクのフォルダーもイメージもありません: %s", "",
     "no such disc folder or image: %s"},
    {0, note::no_subfolder, "サブフォルダーの名前が作れません: %s", "", "no subfolder name for %s"},
    {0, note::shared_subfolder, "%s と %s が同じサブフォルダー %s を使うことになります", "",
     "sources %s and %s would share the subfolder %s"},
    {0, note::into_source,
     "%s の画像がソース %s の中に書き込まれます。-o でフォルダーを選んでください", "",
     "the pictures of %s would go into the source %s; choose a folder with -o"},
    {0, note::playlist_unreadable, "プレイリストを読めません: %s", "",
     "cannot read the playlist %s"},
    {0, note::playlist_nested, "%s: プレイリストの中にプレイリストがあります: %s", "",
     "%s: a playlist inside a playlist: %s"},
    {0, note::playlist_empty, "%s: プレイリストにディスクがありません", "",
     "%s: the playlist names no disc"},
    {0, note::try_help, "詳しくは 'tesk-extract --help' を実行してください。", "",
     "Try 'tesk-extract --help'."},
    {0, note::write_error, "書き込みエラー: %s", "", "write error: %s"},
    {0, note::out_of_memory, "メモリが確保できません。", "", "out of memory"},
    {0, note::help, kHelpJapanese, "", kHelpEnglish},
};
// The fallback of message_of. Its Japanese text is empty, so in the dialogue code -300 with label
// "load" prints "Error!  in load"; the English command line holds "failed (load)".
constexpr message kUnknown = {0, kNoNote, "", "in ", "failed"};
// Not in the table, so message_of does not find it; errormes picks it by its code in both modes.
constexpr message kBadDrive = {RES_BAD_DRIVE, kNoNote, "ドライブが無効です。", "", "invalid drive"};

// A code of 0 matches no row, since 0 marks the notes. The result refers to a constant and stays
// valid for the whole run.
const message& message_of(result_t code) {
  for (const message& m : kMessages) {
    if (m.code == code && code != 0) return m;
  }
  return kUnknown;
}

// The held text is finished when stored: a later change of language, source or file in hand does
// not alter it.
struct reporter_state {
  bool to_stderr = false;
  bool japanese = false;
  bool quiet = false;
  std::string source;
  char file[64] = "";
  std::string held;  // the failure held for the picture in hand
};
// Used without a lock, so calls into the reporter must not overlap across threads.
reporter_state g_state;

const char* text_of(const message& m) { return g_state.japanese ? m.japanese : m.english; }

// The file name of a logical path (drive root and name); nullptr for any other text.
const char* logical_file(const char* path) {
  // Each test runs only when the one before it held, so a short path is not read past its
  // terminator. "q:\SAVE.SCB" gives "SAVE.SCB"; a bare "q:\" gives nullptr, as no name follows.
  return ascii_is_letter(path[0]) && path[1] == ':' && path[2] == '\\' && path[3] != '\0' ? path + 3
                                                                                          : nullptr;
}

// "SOURCE: FILE: text\n" on standard error; no FILE part for an empty file.
// The text is the tool's own, converted, unless text_as_given (a note_line).
void print_line(const char* file, const char* text, bool text_as_given = false) {
  const bool has_file = file != nullptr && *file != '\0';
  // A drive (Q:) needs no second colon.
  const bool drive = !g_state.source.empty() && g_state.source.back() == ':';
  // The flag of a piece marks text that goes out as given, as names do. Source "disc1.cue" starts
  // the line with "disc1.cue: ", source "Q:" with "Q: ".
  const con_piece pieces[] = {{g_state.source.c_str(), true}, {drive ? " " : ": ", false},
                              {has_file ? file : "", true},   {has_file ? ": " : "", false},
                              {text, text_as_given},          {"\n", false}};
  con_write_pieces(true, pieces, sizeof pieces / sizeof pieces[0]);
}

// Holds "FILE: text", the first failure since the held one was taken.
void hold(const char* file, const std::string& text) {
  // Later failures are dropped until errormes_take_held empties this, so a reason that is not
  // taken would be told for the next picture.
  if (!g_state.held.empty()) return;
  const bool has_file = file != nullptr && *file != '\0';
  g_state.held = has_file ? std::string(file) + ": " + text : text;
}

// One command-line failure; label may be nullptr. A label that is a game
// file's logical path names the file; any other label follows the text.
void hold_failure(const message& m, const char* label) {
  // With RES_NOT_FOUND, label "q:\SAVE.SCB" gives "SAVE.SCB: file not found". With RES_NO_MEMORY,
  // label "decode" and TITLE.BIN in hand give "TITLE.BIN: memory cannot be obtained (decode)".
  const char* named = label != nullptr ? logical_file(label) : nullptr;
  std::string text = text_of(m);
  if (named == nullptr && label != nullptr)
    text +=
        (g_state.japanese ? m.joiner : " (") + std::string(label) + (g_state.japanese ? "" : ")");
  hold(named != nullptr ? named : g_state.file, text);
}

}  // namespace

result_t errormes(result_t code, const char* label) {
  // Since -1 passes too, a result can go through here at several levels and still be reported
  // once.
  if (code >= RES_REPORTED) return code;
  if (g_state.to_stderr) {
    // Tested before the range below, which also takes in -105 and would hold just "failed".
    if (code == RES_BAD_DRIVE) {
      hold_failure(kBadDrive, nullptr);
    } else if (code > -200) {
      hold_failure(kUnknown, nullptr);
    } else if (label == nullptr) {
      // Codes from -200 down need a label; without one the missing argument is the failure
      // reported. This second call has a label, so it goes no deeper.
      return errormes(RES_BAD_ARG, "errormes");
    } else {
      hold_failure(message_of(code), label);
    }
    return RES_REPORTED;
  }
  con_printf("Error!  ");
  // The same border as in command-line mode: -200 itself already needs a label.
  if (code >= -199) {
    // The short range carries no label; only the drive code has a message.
    if (code == RES_BAD_DRIVE) con_printf("%s\n", kBadDrive.japanese);
    return RES_REPORTED;
  }
  if (label == nullptr) return errormes(RES_BAD_ARG, "errormes");
  const message& m = message_of(code);
  // Reads the japanese field directly, not through text_of, so the language setting does not reach
  // the dialogue's failures.
  con_printf("%s%s%s\n", m.japanese, m.joiner, label);
  return RES_REPORTED;
}

// Does not fall back on the file in hand: a null or empty file leaves the reason without a name,
// and a path without a drive root is used whole. "q:\TITLE.BIN" with detail "bad header" is held
// as "TITLE.BIN: bad header".
void errormes_hold(result_t code, const char* file, const char* detail) {
  if (!g_state.to_stderr || code >= RES_REPORTED) return;
  const char* named = file != nullptr ? logical_file(file) : nullptr;
  const bool has_detail = detail != nullptr && *detail != '\0';
  hold(named != nullptr ? named : file, has_detail ? detail : text_of(message_of(code)));
}

// Held without a file name even when a game file is in hand. An os_error of 0 adds no system
// reason, and the dialogue prints nothing here.
result_t errormes_system(result_t code, int os_error) {
  if (g_state.to_stderr) {
    std::string text = text_of(message_of(code));
    if (os_error != 0) text += (g_state.japanese ? " " : ": ") + os_error_text(os_error);
    hold(nullptr, text);
  }
  return RES_REPORTED;
}

std::string errormes_take_held() {
  std::string held;
  // The swap leaves the held text empty, which lets hold accept the next failure.
  held.swap(g_state.held);
  return held;
}

void report_done(const char* path) {
  // Tested ahead of the mode, so it silences the dialogue as well.
  if (g_state.quiet) return;
  if (!g_state.to_stderr) {
    con_printf("done > %s\n", path);
    return;
  }
  // The path is a piece of its own, so it is written as given, while con_printf above converts the
  // whole line.
  const con_piece pieces[] = {{"done > ", false}, {path, true}, {"\n", false}};
  con_write_pieces(false, pieces, 3);
}

// Applies to failures from this call on, so it belongs before the first job; nothing here switches
// back to the dialogue.
void errormes_to_stderr(bool japanese) {
  g_state.to_stderr = true;
  g_state.japanese = japanese;
}

// A failure already held keeps the language it was stored in.
void errormes_set_japanese(bool japanese) { g_state.japanese = japanese; }

// The search runs over the format alone, so a "%s" inside an argument is left as it is. Surplus
// arguments are ignored, and a "%s" without one becomes nothing.
std::string note_line(note text, std::initializer_list<std::string_view> args) {
  const std::string_view format = note_text(text);
  std::string line;
  const std::string_view* arg = args.begin();
  size_t from = 0;
  for (size_t at; (at = format.find("%s", from)) != std::string_view::npos; from = at + 2) {
    line += con_own_text(format.substr(from, at - from));
    // Only the tool's words go through con_own_text; converting an argument could change a name
    // the user gave.
    if (arg != args.end()) line += *arg++;
  }
  return line + con_own_text(format.substr(from));
}

void report_set_quiet(bool quiet) { g_state.quiet = quiet; }

// Copies the text, so the caller's buffer need not last; unlike errormes_set_file it must not get
// nullptr.
void errormes_set_source(const char* source) { g_state.source = source; }

// nullptr clears the file in hand, so that later messages name none.
void errormes_set_file(const char* name) {
  const char* file = name != nullptr && logical_file(name) != nullptr ? logical_file(name) : name;
  if (file == nullptr) file = "";
  const size_t length = std::strlen(file);
  // Keeps room for the terminator: of a 70-byte name the first 63 bytes stay, and the zero goes to
  // index 63.
  const size_t kept = length < sizeof g_state.file ? length : sizeof g_state.file - 1;
  std::memcpy(g_state.file, file, kept);
  g_state.file[kept] = '\0';
}

const char* note_text(note text) {
  for (const message& m : kMessages) {
    // Without the test of the code, note::kept would match the first row by its unused id and read
    // "file not found".
    if (m.code == 0 && m.id == text) return text_of(m);
  }
  return "";
}

void report_note(const char* file, note text, const std::string& detail) {
  // The detail may hold what the user gave (a track file's name).
  std::string line = note_line(text, {detail});
  // A detail that found no "%s" is appended instead: not_a_disc with "no files" gives "not a disc
  // folder or image: no files", while damaged shows the detail alone.
  if (std::string_view(note_text(text)).find("%s") == std::string_view::npos && !detail.empty())
    line += con_own_text(g_state.japanese ? " " : ": ") + detail;
  // The line is converted already, so it must go out as given or its own words would be converted
  // twice.
  print_line(file, line.c_str(), true);
}

// The picture takes the FILE place, so a reason that names a game file gives "disc1.cue:
// TITLE.bmp: SAVE.SCB: file not found".
void report_picture_failed(const char* picture, const std::string& reason) {
  print_line(picture, reason.empty() ? note_text(note::not_written) : reason.c_str());
}
