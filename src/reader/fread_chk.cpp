#include "reader/fread_chk.h"

#include "common/ascii.h"
#include "common/run_context.h"
#include "disc/source/disc_source.h"
#include "disc/source/game_file.h"
#include "report/errormes.h"

namespace {

// The file name of a logical path: what follows its drive root (L:\), or
// the path as it stands. The letter plays no part: the run's source is the disc.
const char* file_name(const char* path) {
  const bool drive_root = ascii_is_letter(path[0]) && path[1] == ':' && path[2] == '\\';
  return drive_root ? path + 3 : path;
}

// Reads as fread_chk does, once its arguments are known to be sound.
result_t read_block(const char* path, void* buffer, uint8_t partial, int32_t length,
                    int32_t offset) {
  game_file_lookup lookup = find_game_file(run_state().source, file_name(path));
  if (lookup.outcome == lookup_outcome::absent) return errormes(RES_NOT_FOUND, path);
  // A damaged source fails as a read does, never as a missing file.
  if (lookup.outcome == lookup_outcome::unreadable) {
    errormes_hold(RES_READ_FAILED, path, lookup.why);
    return RES_READ_FAILED;
  }
  game_file* file = lookup.file.get();
  size_t got = 0;
  // A read error or a failed positioning (a negative offset among them) is a
  // failure, never a short file.
  if (offset < 0) {
    errormes_hold(RES_READ_FAILED, path);
    return RES_READ_FAILED;
  }
  if (!file->read_at(static_cast<uint64_t>(offset), buffer, static_cast<size_t>(length), &got)) {
    errormes_hold(RES_READ_FAILED, path, file->why());
    return RES_READ_FAILED;
  }
  if (partial != 0) return static_cast<result_t>(got);
  if (got == static_cast<size_t>(length)) return RES_OK;
  errormes_hold(RES_READ_FAILED, path);
  return RES_READ_FAILED;
}

}  // namespace

result_t fread_chk(const char* path, void* buffer, uint8_t partial, int32_t length,
                   int32_t offset) {
  if (path == nullptr || buffer == nullptr || length < 0) return RES_BAD_ARG;
  errormes_set_file(path);
  const result_t result = read_block(path, buffer, partial, length, offset);
  // The sectors the disc mended on the way, told with the file read.
  reason repaired;
  while (run_state().source != nullptr && run_state().source->take_repair(&repaired))
    report_reason_note(path, repaired);
  return result;
}
