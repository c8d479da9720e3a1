#include "program/desktop_end.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/run_context.h"
#include "platform/console_session.h"
#include "platform/path_text.h"
#include "texts/con_out.h"

void desktop_set_output(const std::string& folder) {
  run_state().desktop_folder = folder.empty() ? "." : folder;
}

void desktop_end() {
  if (!platform_console_alone()) return;
  const std::string& folder = run_state().desktop_folder;
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(platform_path(folder), ec);
    if (ec) full = platform_path(folder);
    const std::string text = platform_path_text(full.lexically_normal());
    const con_piece line[] = {{text.c_str(), piece_kind::given}, {"\n", piece_kind::own}};
    con_write_pieces(false, line, 2);
  }
  con_printf("Press Enter to close.\n");
  int c = 0;
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
}
