#include "report/errormes.h"

#include <cstring>
#include <string>

#include "common/ascii.h"
#include "common/picture_event.h"
#include "common/run_context.h"
#include "platform/os_error.h"
#include "texts/con_out.h"
#include "texts/reasons.h"

namespace {

// The file name of a logical path (drive root and name); nullptr for any other text.
const char* logical_file(const char* path) {
  return ascii_is_letter(path[0]) && path[1] == ':' && path[2] == '\\' && path[3] != '\0' ? path + 3
                                                                                          : nullptr;
}

// "tesk-extract: SOURCE: FILE: text\n" on standard error; no FILE part for
// an empty file. The text is of the kind given: a note_line is given, a
// reason carries names.
void print_line(const char* file, const char* text, piece_kind text_kind) {
  const bool has_file = file != nullptr && *file != '\0';
  // A drive (Q:) needs no second colon.
  const std::string& source = run_state().source_name;
  const bool drive = !source.empty() && source.back() == ':';
  const con_piece pieces[] = {{"tesk-extract: ", piece_kind::own},
                              {source.c_str(), piece_kind::given},
                              {drive ? " " : ": ", piece_kind::own},
                              {has_file ? file : "", piece_kind::given},
                              {has_file ? ": " : "", piece_kind::own},
                              {text, text_kind},
                              {"\n", piece_kind::own}};
  con_write_pieces(true, pieces, sizeof pieces / sizeof pieces[0]);
}

// Tells "FILE: text" as the failure of the picture in hand, key its stable name.
void hold(const char* file, const std::string& text, const char* key) {
  const bool has_file = file != nullptr && *file != '\0';
  const std::string reason = has_file ? std::string(file) + ": " + text : text;
  picture_event event{picture_step::ended, nullptr, picture_outcome::failed, reason};
  event.reason_key = key;
  tell_picture(event);
}

// One command-line failure; label may be nullptr. A label that is a game
// file's logical path names the file; any other label follows the text.
void hold_failure(const code_message& m, const char* label) {
  const char* named = label != nullptr ? logical_file(label) : nullptr;
  std::string text = code_text(m);
  if (named == nullptr && label != nullptr)
    text +=
        (texts_japanese() ? m.joiner : " (") + std::string(label) + (texts_japanese() ? "" : ")");
  hold(named != nullptr ? named : run_state().file_in_hand, text, m.name);
}

}  // namespace

result_t errormes(result_t code, const char* label) {
  if (code >= RES_REPORTED) return code;
  if (run_state().command_line) {
    if (code == RES_BAD_DRIVE) {
      hold_failure(code_message_of(RES_BAD_DRIVE), nullptr);
    } else if (code > -200) {
      hold_failure(code_message_of(RES_REPORTED), nullptr);
    } else if (label == nullptr) {
      return errormes(RES_BAD_ARG, "errormes");
    } else {
      hold_failure(code_message_of(code), label);
    }
    return RES_REPORTED;
  }
  con_printf("Error!  ");
  if (code >= -199) {
    // The short range carries no label; only the drive code has a message.
    if (code == RES_BAD_DRIVE) con_printf("%s\n", code_message_of(RES_BAD_DRIVE).japanese);
    return RES_REPORTED;
  }
  if (label == nullptr) return errormes(RES_BAD_ARG, "errormes");
  const code_message& m = code_message_of(code);
  const con_piece pieces[] = {{m.japanese, piece_kind::own},
                              {m.joiner, piece_kind::own},
                              {label, piece_kind::carrying_names},
                              {"\n", piece_kind::own}};
  con_write_pieces(false, pieces, 4);
  return RES_REPORTED;
}

void errormes_hold(result_t code, const char* file, const reason& detail) {
  errormes_hold(code, file, detail.empty() ? nullptr : reason_text(detail).c_str(),
                detail.empty() ? nullptr : reason_name(detail.id));
}

void errormes_hold(result_t code, const char* file, const char* text, const char* key) {
  if (!run_state().command_line || code >= RES_REPORTED) return;
  const char* named = file != nullptr ? logical_file(file) : nullptr;
  const bool has_text = text != nullptr && *text != '\0';
  hold(named != nullptr ? named : file,
       has_text ? std::string(text) : std::string(code_text(code_message_of(code))),
       key != nullptr ? key : code_message_of(code).name);
}

result_t errormes_system(result_t code, int os_error) {
  if (run_state().command_line) {
    std::string text = code_text(code_message_of(code));
    if (os_error != 0) text += (texts_japanese() ? " " : ": ") + os_error_text(os_error);
    hold(nullptr, text, code_message_of(code).name);
  }
  return RES_REPORTED;
}

void report_done(const char* path) {
  if (run_state().quiet || run_state().no_done_lines) return;
  // The dialogue's texts all go through the conversion, its paths too.
  const piece_kind kind = run_state().command_line ? piece_kind::given : piece_kind::carrying_names;
  const con_piece pieces[] = {{"done > ", piece_kind::own}, {path, kind}, {"\n", piece_kind::own}};
  con_write_pieces(false, pieces, 3);
}

void errormes_to_stderr(bool japanese) {
  run_state().command_line = true;
  texts_set_japanese(japanese);
}

void errormes_set_japanese(bool japanese) { texts_set_japanese(japanese); }

void report_set_quiet(bool quiet) { run_state().quiet = quiet; }

void errormes_set_source(const char* source) { run_state().source_name = source; }

void errormes_set_file(const char* name) {
  const char* file = name != nullptr && logical_file(name) != nullptr ? logical_file(name) : name;
  if (file == nullptr) file = "";
  const size_t length = std::strlen(file);
  char* in_hand = run_state().file_in_hand;
  const size_t kept =
      length < sizeof run_state().file_in_hand ? length : sizeof run_state().file_in_hand - 1;
  std::memmove(in_hand, file, kept);
  in_hand[kept] = '\0';
}

void report_note(const char* file, note text, const std::string& detail) {
  // The detail may hold what the user gave (a track file's name).
  std::string line = note_line(text, {detail});
  if (std::string_view(note_text(text)).find("%s") == std::string_view::npos && !detail.empty())
    line += con_own_text(texts_japanese() ? " " : ": ") + con_name(detail);
  print_line(file, line.c_str(), piece_kind::given);
}

void report_reason_note(const char* file, const reason& r) {
  if (!run_state().command_line) return;
  const char* named = file != nullptr ? logical_file(file) : nullptr;
  const std::string text = reason_text(r);
  print_line(named != nullptr ? named : file, text.c_str(), piece_kind::carrying_names);
  picture_event noted{picture_step::noted, nullptr};
  noted.reason = text;
  noted.reason_key = reason_name(r.id);
  noted.game_file = named != nullptr ? named : file;
  tell_picture(noted);
}

void report_picture_failed(const char* picture, const std::string& reason) {
  // The reason may hold names as given (a cue sheet's track file's).
  print_line(picture, reason.empty() ? note_text(note::not_written) : reason.c_str(),
             piece_kind::carrying_names);
}
