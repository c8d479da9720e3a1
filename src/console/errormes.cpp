#include "console/errormes.h"

#include <cstring>
#include <string>

#include "console/con_out.h"
#include "platform/ascii.h"

namespace {

struct message {
  result_t code;
  const char* japanese;  // the dialogue's text before the label
  const char* joiner;    // what the dialogue puts between text and label
  const char* english;
};

// Messages of the codes of -200 and below.
constexpr message kMessages[] = {
    {RES_NOT_FOUND, "ファイルが見つかりません。", "> ", "file not found"},
    {RES_UNSUPPORTED, "このファイルは非対応です。", "> ", "file not supported"},
    {RES_BAD_ARG, "不正な引数が入力されました。", "in ", "invalid argument"},
    {RES_NO_MEMORY, "メモリが確保できません。", "in ", "memory cannot be obtained"},
    {RES_BAD_REFERENCE, "参照位置が正しくありません。", "in ", "bad reference position"},
    {RES_OUT_OF_DATA, "データ領域を超えました。", "in ", "data area exceeded"},
    {RES_READ_FAILED, "ファイルの読み込みに失敗しました。", "in ", "read failed"},
    {RES_WRITE_FAILED, "ファイルの書き込みに失敗しました。", "in ", "write failed"},
};
constexpr message kUnknown = {0, "", "in ", "failed"};
constexpr message kBadDrive = {RES_BAD_DRIVE, "ドライブが無効です。", "", "invalid drive"};

const message& message_of(result_t code) {
  for (const message& m : kMessages) {
    if (m.code == code) return m;
  }
  return kUnknown;
}

struct reporter_state {
  bool to_stderr = false;
  bool japanese = false;
  bool quiet = false;
  std::string source;
  char file[64] = "";
  unsigned long count = 0;
};
reporter_state g_state;

// The file name of a logical path (drive root and name); nullptr for any other text.
const char* logical_file(const char* path) {
  return ascii_is_letter(path[0]) && path[1] == ':' && path[2] == '\\' && path[3] != '\0' ? path + 3
                                                                                          : nullptr;
}

// "SOURCE: FILE: " (no FILE part for an empty file), then text, then, when
// label is given, the label after joiner; one line on standard error.
void print_line(const char* file, const char* text, const char* joiner = "",
                const char* label = nullptr) {
  const bool has_file = file != nullptr && *file != '\0';
  const con_piece pieces[] = {{g_state.source.c_str(), true},
                              {": ", false},
                              {has_file ? file : "", true},
                              {has_file ? ": " : "", false},
                              {text, false},
                              {label != nullptr ? joiner : "", false},
                              {label != nullptr ? label : "", false},
                              {label != nullptr && !g_state.japanese ? ")" : "", false},
                              {"\n", false}};
  con_write_pieces(true, pieces, sizeof pieces / sizeof pieces[0]);
}

// One command-line failure message; label may be nullptr. A label that is a
// game file's logical path names the file; any other label follows the text.
void print_failure(const message& m, const char* label) {
  const char* named = label != nullptr ? logical_file(label) : nullptr;
  const char* text = g_state.japanese ? m.japanese : m.english;
  if (named != nullptr || label == nullptr) {
    print_line(named != nullptr ? named : g_state.file, text);
  } else {
    print_line(g_state.file, text, g_state.japanese ? m.joiner : " (", label);
  }
}

}  // namespace

result_t errormes(result_t code, const char* label) {
  if (code >= RES_REPORTED) return code;
  // One count per message: the misuse report (no label) counts once, below.
  if (code > -200 || label != nullptr) ++g_state.count;
  if (g_state.to_stderr) {
    if (code == RES_BAD_DRIVE) {
      print_failure(kBadDrive, nullptr);
    } else if (code > -200) {
      print_failure(kUnknown, nullptr);
    } else if (label == nullptr) {
      return errormes(RES_BAD_ARG, "errormes");
    } else {
      print_failure(message_of(code), label);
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

unsigned long errormes_count() { return g_state.count; }

void report_note(const char* file, const char* text) { print_line(file, text); }

void report_damage(const char* damage) {
  if (!g_state.to_stderr) return;
  ++g_state.count;
  print_line(g_state.file, damage);
}
