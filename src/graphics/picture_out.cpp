#include "graphics/picture_out.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "console/errormes.h"
#include "graphics/bmp_out.h"
#include "graphics/png_out.h"
#include "platform/path_text.h"

namespace {

const picture_target* g_target = nullptr;

// Turns the ending ".BMP" of the length characters of name into ".PNG" when
// the target asks for PNG.
void rename_for_format(char* name, size_t length) {
  if (g_target != nullptr && g_target->format == picture_format::png && length >= 4 &&
      std::memcmp(name + length - 4, ".BMP", 4) == 0)
    std::memcpy(name + length - 3, "PNG", 3);
}

result_t write_to_target(const char* file_name, const uint8_t* table, const uint8_t* dots,
                         uint32_t width, uint32_t height, uint16_t bits) {
  const std::string& folder = g_target->folder;
  const size_t name_length = std::strlen(file_name);
  const bool joined = !folder.empty() && !is_path_separator(folder.back());
  const size_t start = folder.size() + (joined ? 1 : 0);
  std::unique_ptr<char[]> path(new (std::nothrow) char[start + name_length + 1]);
  if (path == nullptr) return RES_NO_MEMORY;
  std::memcpy(path.get(), folder.data(), folder.size());
  if (joined) path[folder.size()] = kPathSeparator;
  char* name = path.get() + start;
  std::memcpy(name, file_name, name_length + 1);
  rename_for_format(name, name_length);
  errormes_set_file(name);

  if (g_target->no_clobber) {
    std::error_code ec;
    if (std::filesystem::exists(platform_path(path.get()), ec)) {
      report_note(name, "kept: the file exists");
      return RES_OK;
    }
  }
  if (g_target->format == picture_format::png)
    return png_out(path.get(), table, dots, width, height, bits);
  return bmp_out(path.get(), table, dots, width, height, bits);
}

}  // namespace

void picture_out_set_target(const picture_target* target) { g_target = target; }

result_t picture_out(const char* file_name, const uint8_t* table, const uint8_t* dots,
                     uint32_t width, uint32_t height, uint16_t bits) {
  if (g_target == nullptr) return bmp_out(file_name, table, dots, width, height, bits);
  if (file_name == nullptr) return RES_BAD_ARG;
  const result_t result = write_to_target(file_name, table, dots, width, height, bits);
  if (g_target->observer != nullptr) g_target->observer(file_name, result, g_target->context);
  return result;
}

std::string picture_file_name(const char* file_name) {
  std::string name(file_name);
  rename_for_format(name.data(), name.size());
  return name;
}
