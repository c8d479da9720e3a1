#include "program/desktop_end.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/run_context.h"
#include "disc/source/disc_source.h"
#include "platform/console_session.h"
#include "platform/path_text.h"
#include "platform/ui_language.h"
#include "program/playlist.h"
#include "texts/con_out.h"
#include "texts/messages.h"

namespace fs = std::filesystem;

namespace {

// The folder desktop_drop_folder made, to go again if nothing went into it.
fs::path& made_folder() {
  static fs::path folder;
  return folder;
}

// Makes folder (and its parents) unless it is one already; notes it as made
// when it was not there before.
bool make_folder(const fs::path& folder) {
  std::error_code ec;
  const bool existed = fs::is_directory(folder, ec);
  if (!existed && !fs::create_directories(folder, ec)) return false;
  if (!existed) made_folder() = folder;
  return true;
}

}  // namespace

void desktop_set_output(const std::string& folder) {
  run_state().desktop_folder = folder.empty() ? "." : folder;
}

std::string desktop_drop_folder(const std::string& source, const std::string& pictures) {
  fs::path path = platform_path(host_separators(source));
  const source_kind kind = kind_of_source(path);
  if (kind == source_kind::missing) return {};
  if (!path.has_filename()) path = path.parent_path();  // a trailing separator
  // A drive's root names no folder beside it: Q:\ gives Q.
  std::string name = path.has_relative_path() ? platform_path_text(path.filename())
                                              : platform_path_text(path.root_name());
  if (!name.empty() && name.back() == ':') name.pop_back();
  const bool named_file = kind == source_kind::image || is_playlist(source);
  if (named_file && path.has_stem()) name = platform_path_text(path.stem());
  if (name.empty() || name == "." || name == "..") name = "tesk-extract";

  fs::path beside;
  if (path.has_relative_path())
    beside = path.parent_path() / platform_path(named_file ? name : name + "-pictures");
  if (!beside.empty() && make_folder(beside)) return platform_path_text(beside);
  if (!pictures.empty()) {
    const fs::path mine = platform_path(pictures) / "tesk-extract" / platform_path(name);
    if (make_folder(mine)) return platform_path_text(mine);
  }
  return platform_path_text(beside.empty() ? platform_path(name) : beside);
}

void desktop_end() {
  if (!made_folder().empty()) {
    std::error_code ec;
    if (fs::is_empty(made_folder(), ec) && !ec) fs::remove(made_folder(), ec);
    made_folder().clear();
  }
  if (!platform_console_alone()) return;
  const std::string& folder = run_state().desktop_folder;
  if (!folder.empty()) {
    std::error_code ec;
    fs::path full = fs::absolute(platform_path(folder), ec);
    if (ec) full = platform_path(folder);
    const std::string text = platform_path_text(full.lexically_normal());
    const con_piece line[] = {{text.c_str(), piece_kind::given}, {"\n", piece_kind::own}};
    con_write_pieces(false, line, 2);
  }
  // The dialogue's texts are not the command line's: the interface decides.
  texts_set_japanese(platform_japanese_wanted());
  con_printf("%s\n", note_text(note::press_enter));
  int c = 0;
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
}
