#include "output/picture_out.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "output/bmp_out.h"
#include "output/png_out.h"
#include "platform/path_text.h"
#include "platform/work_crew.h"
#include "report/errormes.h"

namespace {

// Worker threads compressing PNG pictures while the jobs go on: at most this
// many, and at most kPendingPerWorker pictures a worker handed over and not
// yet ended, which bounds the memory they hold.
constexpr unsigned kMaxWorkers = 8;
constexpr size_t kPendingPerWorker = 2;

const picture_target* g_target = nullptr;

// A PNG picture handed over: compressed by the crew, then written and told
// in the order the pictures were handed over.
struct pending_picture {
  std::string name;       // the job's file name
  std::string path;       // where it goes
  std::string game_file;  // the game file in hand when it was handed over
  png_picture png;
  result_t compressed = RES_OK;
  crew_task task;
};

// The crew is declared last so that it ends first: its threads are done with
// the pictures before they go.
struct write_behind {
  std::deque<std::unique_ptr<pending_picture>> pending;
  std::unique_ptr<work_crew> crew;
  bool settling = false;  // the oldest is being ended: a nested settle waits its turn
};

write_behind g_behind;

void tell(const char* file_name, picture_outcome outcome) {
  if (g_target->observer != nullptr) g_target->observer(file_name, outcome, g_target->context);
}

// What the writer's result and commit mean for the picture, with the
// reporter holding a failure's reason.
picture_outcome outcome_of(result_t result, const picture_commit& commit, const std::string& path) {
  if (result == RES_WRITE_FAILED) {
    errormes_system(result, commit.error);
    return picture_outcome::failed;
  }
  if (result != RES_OK) {
    errormes(result, "picture_out");
    return picture_outcome::failed;
  }
  if (!commit.name_taken) return picture_outcome::written;
  // The rename refused the name: a file there (or a link to one) is kept;
  // a folder or a dangling link is no picture at all.
  std::error_code ec;
  if (std::filesystem::is_regular_file(platform_path(path), ec)) return picture_outcome::kept;
  errormes_hold(RES_WRITE_FAILED, nullptr, note_text(note::not_a_file));
  return picture_outcome::failed;
}

bool target_path(const char* file_name, std::string* path) {
  try {
    *path = path_join(g_target->folder, picture_file_name(file_name));
    return true;
  } catch (const std::bad_alloc&) {
    errormes(RES_NO_MEMORY, "picture_out");
    return false;
  }
}

picture_outcome write_bmp(const char* file_name, const uint8_t* table, const uint8_t* dots,
                          uint32_t width, uint32_t height, uint16_t bits) {
  std::string path;
  if (!target_path(file_name, &path)) return picture_outcome::failed;
  picture_commit commit;
  commit.keep_existing = g_target->no_clobber;
  const result_t result = bmp_out(path.c_str(), table, dots, width, height, bits, &commit);
  return outcome_of(result, commit, path);
}

void compress_pending(void* context) {
  auto* picture = static_cast<pending_picture*>(context);
  picture->compressed = png_compress(&picture->png);
}

// Waits for the oldest picture handed over, writes it and tells its end,
// with the reporter as it stood when the picture was handed over.
void end_oldest() {
  std::unique_ptr<pending_picture> picture = std::move(g_behind.pending.front());
  g_behind.pending.pop_front();
  g_behind.crew->wait(&picture->task);
  g_behind.settling = true;
  {
    reporter_aside aside(picture->game_file);
    picture_commit commit;
    commit.keep_existing = g_target->no_clobber;
    result_t result = picture->compressed;
    if (result == RES_OK) result = png_write(picture->path.c_str(), picture->png, &commit);
    tell(picture->name.c_str(), outcome_of(result, commit, picture->path));
  }
  g_behind.settling = false;
}

// Hands a PNG picture to the crew; false (the reason held) when it fails at once.
bool hand_over_png(const char* file_name, const uint8_t* table, const uint8_t* dots, uint32_t width,
                   uint32_t height, uint16_t bits) {
  std::unique_ptr<pending_picture> picture;
  try {
    picture.reset(new pending_picture);
    picture->name = file_name;
    picture->game_file = errormes_file();
  } catch (const std::bad_alloc&) {
    errormes(RES_NO_MEMORY, "picture_out");
    return false;
  }
  if (!target_path(file_name, &picture->path)) return false;
  const result_t prepared =
      png_prepare(picture->path.c_str(), table, dots, width, height, bits, &picture->png);
  if (prepared != RES_OK) {
    errormes(prepared, "picture_out");
    return false;
  }
  if (!g_behind.crew) {
    g_behind.crew.reset(new (std::nothrow) work_crew(work_crew::spare_processors(kMaxWorkers)));
    if (!g_behind.crew) {
      errormes(RES_NO_MEMORY, "picture_out");
      return false;
    }
  }
  const size_t most = kPendingPerWorker * g_behind.crew->workers() + 1;
  while (g_behind.pending.size() >= most && !g_behind.settling) end_oldest();
  try {
    g_behind.pending.push_back(nullptr);
  } catch (const std::bad_alloc&) {
    errormes(RES_NO_MEMORY, "picture_out");
    return false;
  }
  picture->task.run = compress_pending;
  picture->task.context = picture.get();
  g_behind.crew->hand(&picture->task);
  g_behind.pending.back() = std::move(picture);
  return true;
}

}  // namespace

void picture_out_set_target(const picture_target* target) {
  picture_out_settle();
  g_behind.crew.reset();
  g_target = target;
}

void picture_begin(const char* file_name) {
  if (g_target != nullptr && file_name != nullptr) tell(file_name, picture_outcome::building);
}

result_t picture_out(const char* file_name, const uint8_t* table, const uint8_t* dots,
                     uint32_t width, uint32_t height, uint16_t bits) {
  if (g_target == nullptr) return bmp_out(file_name, table, dots, width, height, bits);
  if (file_name == nullptr) return RES_BAD_ARG;
  picture_outcome outcome = picture_outcome::handed;
  if (g_target->format == picture_format::png) {
    if (!hand_over_png(file_name, table, dots, width, height, bits))
      outcome = picture_outcome::failed;
  } else {
    outcome = write_bmp(file_name, table, dots, width, height, bits);
  }
  // The game files read so far were this picture's.
  errormes_set_file(nullptr);
  tell(file_name, outcome);
  return outcome == picture_outcome::failed ? RES_REPORTED : RES_OK;
}

void picture_out_settle() {
  if (g_behind.settling) return;
  while (!g_behind.pending.empty()) end_oldest();
}

std::string picture_file_name(const char* file_name) {
  std::string name(file_name);
  const bool png = g_target != nullptr && g_target->format == picture_format::png;
  if (png && name.size() >= 4 && name.compare(name.size() - 4, 4, ".BMP") == 0)
    name.replace(name.size() - 3, 3, "PNG");
  return name;
}
