#include "graphics/picture_out.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "console/errormes.h"
#include "graphics/bmp_out.h"
#include "graphics/png_out.h"
#include "platform/path_text.h"

namespace {

const picture_target* g_target = nullptr;

result_t write_to_target(const char* file_name, const uint8_t* table, const uint8_t* dots,
                         uint32_t width, uint32_t height, uint16_t bits) {
  std::string path;
  try {
    path = path_join(g_target->folder, picture_file_name(file_name));
  } catch (const std::bad_alloc&) {
    return RES_NO_MEMORY;
  }
  const char* name = path.c_str() + path_name_start(path);
  errormes_set_file(name);

  if (g_target->no_clobber) {
    std::error_code ec;
    if (std::filesystem::exists(platform_path(path), ec)) {
      report_note(name, "kept: the file exists");
      return RES_OK;
    }
  }
  if (g_target->format == picture_format::png)
    return png_out(path.c_str(), table, dots, width, height, bits);
  return bmp_out(path.c_str(), table, dots, width, height, bits);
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
  const bool png = g_target != nullptr && g_target->format == picture_format::png;
  if (png && name.size() >= 4 && name.compare(name.size() - 4, 4, ".BMP") == 0)
    name.replace(name.size() - 3, 3, "PNG");
  return name;
}
