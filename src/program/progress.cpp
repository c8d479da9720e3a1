#include "program/progress.h"

#include "platform/console_out.h"
#include "platform/path_text.h"
#include "texts/con_out.h"

namespace {

struct progress_state {
  bool active = false;
  bool shown = false;  // the line is on the terminal now
  size_t total = 0;
  size_t columns = 0;  // the terminal's width
  std::string text;    // the line's text, cut to the width
  size_t text_columns = 0;
};

progress_state g_progress;

// Writes straight to the terminal: a Windows console in UTF-16, elsewhere
// the bytes as they stand.
void put(const std::string& bytes) {
  if (!platform_write_console(true, bytes.data(), bytes.size()))
    platform_write_err(bytes.data(), bytes.size());
}

// The text cut to fit in width columns without reaching the last one, which
// would wrap on some terminals. A character beyond ASCII counts as two
// columns, as wide characters take; the cut falls between characters.
std::string fitted(const std::string& text, size_t width, size_t* used) {
  size_t columns = 0;
  size_t end = 0;
  while (end < text.size()) {
    const auto lead = static_cast<unsigned char>(text[end]);
    size_t length = 1;
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    const size_t wide = lead < 0x80 ? 1 : 2;
    if (columns + wide + 1 > width) break;
    columns += wide;
    end += length;
  }
  if (end > text.size()) end = text.size();
  *used = columns;
  return text.substr(0, end);
}

void erase() {
  if (!g_progress.shown) return;
  std::string blank(g_progress.text_columns + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  put(blank);
  g_progress.shown = false;
}

void draw() {
  if (g_progress.shown || g_progress.text.empty()) return;
  put(g_progress.text);
  g_progress.shown = true;
}

}  // namespace

void progress_start(size_t total, bool quiet) {
  g_progress = progress_state();
  if (quiet || total < 2) return;
  const size_t columns = platform_err_terminal_columns();
  if (columns == 0) return;
  g_progress.active = true;
  g_progress.total = total;
  g_progress.columns = columns;
  con_set_aside(progress_hide, progress_restore);
}

void progress_source(size_t number, const std::string& shown) {
  if (!g_progress.active) return;
  erase();
  std::string name = shown;
  while (name.size() > 1 && is_path_separator(name.back())) name.pop_back();
  name.erase(0, path_name_start(name));
  if (name.empty()) name = shown;
  const std::string text =
      "disc " + std::to_string(number) + "/" + std::to_string(g_progress.total) + ": " + name;
  g_progress.text = fitted(text, g_progress.columns, &g_progress.text_columns);
  draw();
}

void progress_end() {
  if (g_progress.active) con_set_aside(nullptr, nullptr);
  erase();
  g_progress = progress_state();
}

void progress_hide() {
  if (g_progress.active) erase();
}

void progress_restore() {
  if (g_progress.active) draw();
}
