/*
 * Routes a finished picture to its file. Without a target it goes straight to bmp_out under the
 * given name; with one, folder and format come from the target, errors are reported here, and the
 * observer hears the outcome. Each step reads g_target, so the target must stay set from
 * picture_begin through picture_out.
 */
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

// Callers check g_target first; only the observer may be null here.
void tell(const char* file_name, picture_outcome outcome) {
  if (g_target->observer != nullptr) g_target->observer(file_name, outcome, g_target->context);
}

picture_outcome write_to_target(const char* file_name, const uint8_t* table, const uint8_t* dots,
                                uint32_t width, uint32_t height, uint16_t bits) {
  std::string path;
  try {
    path = path_join(g_target->folder, picture_file_name(file_name));
  } catch (const std::bad_alloc&) {
    errormes(RES_NO_MEMORY, "picture_out");
    return picture_outcome::failed;
  }
  picture_commit commit;
  commit.keep_existing = g_target->no_clobber;
  const result_t result = g_target->format == picture_format::png
                              ? png_out(path.c_str(), table, dots, width, height, bits, &commit)
                              : bmp_out(path.c_str(), table, dots, width, height, bits, &commit);
  // Only a failed write is reported with the system error that the writer left in commit.
  if (result == RES_WRITE_FAILED) {
    errormes_system(result, commit.error);
    return picture_outcome::failed;
  }
  if (result != RES_OK) {
    errormes(result, "picture_out");
    return picture_outcome::failed;
  }
  // A name already in use arrives as RES_OK with name_taken set, so the result alone does not
  // prove that a file was written.
  if (!commit.name_taken) return picture_outcome::written;
  // The rename refused the name: a file there (or a link to one) is kept;
  // a folder or a dangling link is no picture at all.
  std::error_code ec;
  // With ec, a failed query does not throw but counts as not a regular file.
  if (std::filesystem::is_regular_file(platform_path(path), ec)) return picture_outcome::kept;
  errormes_hold(RES_WRITE_FAILED, nullptr, note_text(note::not_a_file));
  return picture_outcome::failed;
}

}  // namespace

void picture_out_set_target(const picture_target* target) { g_target = target; }

void picture_begin(const char* file_name) {
  if (g_target != nullptr && file_name != nullptr) tell(file_name, picture_outcome::building);
}

result_t picture_out(const char* file_name, const uint8_t* table, const uint8_t* dots,
                     uint32_t width, uint32_t height, uint16_t bits) {
  if (g_target == nullptr) return bmp_out(file_name, table, dots, width, height, bits);
  if (file_name == nullptr) return RES_BAD_ARG;
  const picture_outcome outcome = write_to_target(file_name, table, dots, width, height, bits);
  // The game files read so far were this picture's.
  errormes_set_file(nullptr);
  tell(file_name, outcome);
  // Every failed outcome has already been reported, hence RES_REPORTED instead of the original
  // code.
  return outcome == picture_outcome::failed ? RES_REPORTED : RES_OK;
}

std::string picture_file_name(const char* file_name) {
  std::string name(file_name);
  const bool png = g_target != nullptr && g_target->format == picture_format::png;
  // The match is case-sensitive: "A.bmp" keeps its name even when PNG is written.
  if (png && name.size() >= 4 && name.compare(name.size() - 4, 4, ".BMP") == 0)
    name.replace(name.size() - 3, 3, "PNG");
  return name;
}
