#include "program/progress.h"

#include "common/run_context.h"
#include "platform/console_out.h"
#include "platform/path_text.h"
#include "texts/con_out.h"

namespace {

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

void erase(progress_line& line) {
  if (!line.shown) return;
  std::string blank(line.text_columns + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  put(blank);
  line.shown = false;
}

void draw(progress_line& line) {
  if (line.shown || line.text.empty()) return;
  put(line.text);
  line.shown = true;
}

// Lets the output go of the line: it is no longer stepped aside.
void let_go(progress_line& line) {
  if (run_state().aside == &line) run_state().aside = nullptr;
}

}  // namespace

progress_line::~progress_line() { let_go(*this); }

void progress_line::hide() { erase(*this); }

void progress_line::restore() { draw(*this); }

void progress_line::show_reading(uint64_t done, uint64_t size) {
  if (!active) return;
  erase(*this);
  if (done >= size) {
    // Read: the line names the source alone again.
    text = numbered ? fitted(label, columns, &text_columns) : std::string();
    draw(*this);
    return;
  }
  constexpr uint64_t kMegabyte = 1024 * 1024;
  const std::string figures =
      std::to_string(done / kMegabyte) + "/" + std::to_string(size / kMegabyte) + " MB";
  text = fitted(label + ": " + figures, columns, &text_columns);
  draw(*this);
}

void progress_line::show_tracks(unsigned track, unsigned tracks, unsigned percent) {
  if (!active) return;
  const std::string figures = "track " + std::to_string(track) + "/" + std::to_string(tracks) +
                              " " + std::to_string(percent) + "%";
  // The terminal is written only when what it shows changes.
  if (figures == reading_text) return;
  reading_text = figures;
  erase(*this);
  if (track >= tracks && percent >= 100) {
    // Read: the line names the source alone again.
    text = numbered ? fitted(label, columns, &text_columns) : std::string();
  } else {
    text = fitted(label + ": " + figures, columns, &text_columns);
  }
  draw(*this);
}

void progress_start(progress_line& line, size_t total, bool quiet) {
  progress_end(line);
  if (quiet) return;
  const size_t columns = platform_err_terminal_columns();
  if (columns == 0) return;
  line.active = true;
  line.numbered = total >= 2;
  line.total = total;
  line.columns = columns;
  run_state().aside = &line;
}

void progress_source(progress_line& line, size_t number, const std::string& shown) {
  if (!line.active) return;
  erase(line);
  std::string name = shown;
  while (name.size() > 1 && is_path_separator(name.back())) name.pop_back();
  name.erase(0, path_name_start(name));
  if (name.empty()) name = shown;
  line.label = con_name(name);
  line.reading_text.clear();
  if (!line.numbered) {
    line.text.clear();
    return;
  }
  line.label =
      "disc " + std::to_string(number) + "/" + std::to_string(line.total) + ": " + line.label;
  line.text = fitted(line.label, line.columns, &line.text_columns);
  draw(line);
}

void progress_end(progress_line& line) {
  let_go(line);
  erase(line);
  line.active = false;
  line.numbered = false;
  line.total = 0;
  line.columns = 0;
  line.text.clear();
  line.text_columns = 0;
  line.label.clear();
  line.reading_text.clear();
}
