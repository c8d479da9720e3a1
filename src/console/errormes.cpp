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
  const char* joiner;    // what the dialogue puts between text and label
  const char* english;
};

constexpr note kNoNote = note::kept;  // unused for code messages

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
    {0, note::cannot_make_folder, "フォルダーを作れません。", "", "cannot make the folder"},
};
constexpr message kUnknown = {0, kNoNote, "", "in ", "failed"};
constexpr message kBadDrive = {RES_BAD_DRIVE, kNoNote, "ドライブが無効です。", "", "invalid drive"};

const message& message_of(result_t code) {
  for (const message& m : kMessages) {
    if (m.code == code && code != 0) return m;
  }
  return kUnknown;
}

struct reporter_state {
  bool to_stderr = false;
  bool japanese = false;
  bool quiet = false;
  std::string source;
  char file[64] = "";
  std::string held;  // the failure held for the picture in hand
};
reporter_state g_state;

const char* text_of(const message& m) { return g_state.japanese ? m.japanese : m.english; }

// The file name of a logical path (drive root and name); nullptr for any other text.
const char* logical_file(const char* path) {
  return ascii_is_letter(path[0]) && path[1] == ':' && path[2] == '\\' && path[3] != '\0' ? path + 3
                                                                                          : nullptr;
}

// "SOURCE: FILE: text\n" on standard error; no FILE part for an empty file.
void print_line(const char* file, const char* text) {
  const bool has_file = file != nullptr && *file != '\0';
  const con_piece pieces[] = {
      {g_state.source.c_str(), true}, {": ", false}, {has_file ? file : "", true},
      {has_file ? ": " : "", false},  {text, false}, {"\n", false}};
  con_write_pieces(true, pieces, sizeof pieces / sizeof pieces[0]);
}

// Holds "FILE: text", the first failure since the held one was taken.
void hold(const char* file, const std::string& text) {
  if (!g_state.held.empty()) return;
  const bool has_file = file != nullptr && *file != '\0';
  g_state.held = has_file ? std::string(file) + ": " + text : text;
}

// One command-line failure; label may be nullptr. A label that is a game
// file's logical path names the file; any other label follows the text.
void hold_failure(const message& m, const char* label) {
  const char* named = label != nullptr ? logical_file(label) : nullptr;
  std::string text = text_of(m);
  if (named == nullptr && label != nullptr)
    text +=
        (g_state.japanese ? m.joiner : " (") + std::string(label) + (g_state.japanese ? "" : ")");
  hold(named != nullptr ? named : g_state.file, text);
}

}  // namespace

result_t errormes(result_t code, const char* label) {
  if (code >= RES_REPORTED) return code;
  if (g_state.to_stderr) {
    if (code == RES_BAD_DRIVE) {
      hold_failure(kBadDrive, nullptr);
    } else if (code > -200) {
      hold_failure(kUnknown, nullptr);
    } else if (label == nullptr) {
      return errormes(RES_BAD_ARG, "errormes");
    } else {
      hold_failure(message_of(code), label);
    }
    return RES_REPORTED;
  }
  con_printf("Error!  ");
  if (code >= -199) {
    // The short range carries no label; only the drive code has a message.
    if (code == RES_BAD_DRIVE) con_printf("%s\n", kBadDrive.japanese);
    return RES_REPORTED;
  }
  if (label == nullptr) return errormes(RES_BAD_ARG, "errormes");
  const message& m = message_of(code);
  con_printf("%s%s%s\n", m.japanese, m.joiner, label);
  return RES_REPORTED;
}

void errormes_hold(result_t code, const char* file, const char* detail) {
  if (!g_state.to_stderr || code >= RES_REPORTED) return;
  const char* named = file != nullptr ? logical_file(file) : nullptr;
  const bool has_detail = detail != nullptr && *detail != '\0';
  hold(named != nullptr ? named : file, has_detail ? detail : text_of(message_of(code)));
}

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
  held.swap(g_state.held);
  return held;
}

void report_done(const char* path) {
  if (g_state.quiet) return;
  if (!g_state.to_stderr) {
    con_printf("done > %s\n", path);
    return;
  }
  const con_piece pieces[] = {{"done > ", false}, {path, true}, {"\n", false}};
  con_write_pieces(false, pieces, 3);
}

void errormes_to_stderr(bool japanese) {
  g_state.to_stderr = true;
  g_state.japanese = japanese;
}

void report_set_quiet(bool quiet) { g_state.quiet = quiet; }

void errormes_set_source(const char* source) { g_state.source = source; }

void errormes_set_file(const char* name) {
  const char* file = name != nullptr && logical_file(name) != nullptr ? logical_file(name) : name;
  if (file == nullptr) file = "";
  const size_t length = std::strlen(file);
  const size_t kept = length < sizeof g_state.file ? length : sizeof g_state.file - 1;
  std::memcpy(g_state.file, file, kept);
  g_state.file[kept] = '\0';
}

const char* note_text(note text) {
  for (const message& m : kMessages) {
    if (m.code == 0 && m.id == text) return text_of(m);
  }
  return "";
}

void report_note(const char* file, note text, const std::string& detail) {
  std::string line = note_text(text);
  const size_t at = line.find("%s");
  if (at != std::string::npos) {
    line.replace(at, 2, detail);
  } else if (!detail.empty()) {
    line += (g_state.japanese ? " " : ": ") + detail;
  }
  print_line(file, line.c_str());
}

void report_picture_failed(const char* picture, const std::string& reason) {
  print_line(picture, reason.empty() ? note_text(note::not_written) : reason.c_str());
}
