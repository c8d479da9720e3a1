#include "output/picture_out.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "common/picture_event.h"
#include "common/run_context.h"
#include "output/bmp_out.h"
#include "output/picture_writers.h"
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

// A PNG picture handed over: compressed by the crew, then written and told
// in the order the pictures were handed over.
struct pending_picture {
  std::string name;       // the job's file name
  std::string path;       // where it goes
  std::string game_file;  // the game file in hand when it was handed over
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 0;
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
  // Memory ran short: from then on one picture at a time is handed over.
  bool short_of_memory = false;
};

write_behind g_behind;

// While it lives, the failures that the reporter tells for the picture in
// hand are one picture's, the first its reason; the pictures' own events go
// on to the run's listener.
class failure_catch final : public picture_listener {
public:
  failure_catch() : outer_(run_state().pictures) { run_state().pictures = this; }
  ~failure_catch() { run_state().pictures = outer_; }
  failure_catch(const failure_catch&) = delete;
  failure_catch& operator=(const failure_catch&) = delete;

  void on_picture(const picture_event& event) override {
    if (event.file_name == nullptr) {
      if (reason_.empty()) {
        reason_ = event.reason;
        key_ = event.reason_key;
      }
    } else if (outer_ != nullptr) {
      outer_->on_picture(event);
    }
  }
  std::string take_reason() { return std::move(reason_); }
  const char* key() const { return key_; }

private:
  picture_listener* outer_;
  std::string reason_;
  const char* key_ = nullptr;
};

// The end of the picture file_name: a failure with its reason and key, or
// the file at path holding a picture of width, height and bits.
void tell_end(const char* file_name, picture_outcome outcome, std::string_view reason,
              const char* key, const char* game_file, const std::string& path, uint32_t width,
              uint32_t height, uint16_t bits) {
  picture_event event{picture_step::ended, file_name, outcome, reason, key};
  if (*game_file != '\0') event.game_file = game_file;
  if (outcome != picture_outcome::failed) {
    event.path = path.c_str();
    event.width = width;
    event.height = height;
    event.bits = bits;
  }
  tell_picture(event);
}

// What the writer's result and commit mean for the picture, with the
// reporter telling a failure's reason.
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
  errormes_hold(RES_WRITE_FAILED, nullptr, note_text(note::not_a_file), "name_not_a_file");
  return picture_outcome::failed;
}

bool target_path(const char* file_name, std::string* path) {
  try {
    *path = path_join(run_state().output_folder, picture_file_name(file_name));
    return true;
  } catch (const std::bad_alloc&) {
    errormes(RES_NO_MEMORY, "picture_out");
    return false;
  }
}

picture_commit commit_asked() {
  picture_commit commit;
  commit.keep_existing = run_state().no_clobber;
  return commit;
}

picture_outcome write_now(const picture_writer& writer, const char* file_name,
                          const dot_image& image, std::string& path) {
  if (!target_path(file_name, &path)) return picture_outcome::failed;
  picture_commit commit = commit_asked();
  const result_t result = write_picture_file(writer, path.c_str(), image, &commit);
  return outcome_of(result, commit, path);
}

void compress_pending(void* context) {
  auto* picture = static_cast<pending_picture*>(context);
  picture->compressed = png_compress(&picture->png);
}

// Waits for the oldest picture handed over, writes it and tells its end,
// with the game file in hand as it was when the picture was handed over.
void end_oldest() {
  std::unique_ptr<pending_picture> picture = std::move(g_behind.pending.front());
  g_behind.pending.pop_front();
  g_behind.crew->wait(&picture->task);
  if (picture->compressed == RES_NO_MEMORY) {
    // The other pictures held the memory: it is compressed again here once
    // no worker compresses any (those not taken are compressed here first).
    g_behind.short_of_memory = true;
    for (const std::unique_ptr<pending_picture>& later : g_behind.pending)
      g_behind.crew->wait(&later->task);
    picture->compressed = png_compress(&picture->png);
  }
  g_behind.settling = true;
  char file_in_hand[sizeof run_state().file_in_hand];
  std::memcpy(file_in_hand, run_state().file_in_hand, sizeof file_in_hand);
  errormes_set_file(picture->game_file.c_str());
  picture_outcome outcome;
  std::string reason;
  const char* key;
  {
    failure_catch caught;
    picture_commit commit = commit_asked();
    result_t result = picture->compressed;
    if (result == RES_OK) {
      file_sink sink(picture->path.c_str(), &commit);
      result = png_emit(picture->png, sink);
    }
    outcome = outcome_of(result, commit, picture->path);
    reason = caught.take_reason();
    key = caught.key();
  }
  tell_end(picture->name.c_str(), outcome, reason, key, picture->game_file.c_str(), picture->path,
           picture->width, picture->height, picture->bits);
  errormes_set_file(file_in_hand);
  g_behind.settling = false;
}

// Hands a PNG picture to the crew; false (the reason told) when it fails at once.
bool hand_over_png(const char* file_name, const dot_image& image) {
  std::unique_ptr<pending_picture> picture;
  try {
    picture.reset(new pending_picture);
    picture->name = file_name;
    picture->game_file = run_state().file_in_hand;
    picture->width = image.width;
    picture->height = image.height;
    picture->bits = image.bits;
  } catch (const std::bad_alloc&) {
    errormes(RES_NO_MEMORY, "picture_out");
    return false;
  }
  if (!target_path(file_name, &picture->path)) return false;
  if (g_behind.short_of_memory) picture_out_settle();
  result_t prepared = png_prepare(image, &picture->png);
  // Short of memory, the pictures handed over give theirs back as they end.
  while (prepared == RES_NO_MEMORY && !g_behind.pending.empty() && !g_behind.settling) {
    g_behind.short_of_memory = true;
    end_oldest();
    prepared = png_prepare(image, &picture->png);
  }
  if (prepared != RES_OK) {
    errormes(prepared, "picture_out");
    return false;
  }
  if (picture_out_crew() == nullptr) {
    errormes(RES_NO_MEMORY, "picture_out");
    return false;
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

work_crew* picture_out_crew() {
  if (!g_behind.crew)
    g_behind.crew.reset(new (std::nothrow) work_crew(work_crew::spare_processors(kMaxWorkers)));
  return g_behind.crew.get();
}

void picture_out_finish() {
  picture_out_settle();
  g_behind.crew.reset();
}

void picture_begin(const char* file_name) {
  if (file_name != nullptr) tell_picture({picture_step::begun, file_name});
}

result_t picture_out(const char* file_name, const uint8_t* table, const uint8_t* dots,
                     uint32_t width, uint32_t height, uint16_t bits) {
  const picture_writer* writer = run_state().writer;
  if (writer == nullptr) return bmp_out(file_name, table, dots, width, height, bits);
  if (file_name == nullptr) return RES_BAD_ARG;
  const dot_image image{table, dots, width, height, bits};
  picture_outcome outcome = picture_outcome::written;
  bool handed = false;
  std::string reason;
  const char* key;
  std::string path;
  {
    failure_catch caught;
    if (writer->written_behind) {
      handed = hand_over_png(file_name, image);
      if (!handed) outcome = picture_outcome::failed;
    } else {
      outcome = write_now(*writer, file_name, image, path);
    }
    reason = caught.take_reason();
    key = caught.key();
  }
  // The game files read so far were this picture's.
  char game_file[sizeof run_state().file_in_hand];
  std::memcpy(game_file, run_state().file_in_hand, sizeof game_file);
  errormes_set_file(nullptr);
  if (handed) {
    tell_picture({picture_step::handed, file_name});
    return RES_OK;
  }
  tell_end(file_name, outcome, reason, key, game_file, path, width, height, bits);
  return outcome == picture_outcome::failed ? RES_REPORTED : RES_OK;
}

void picture_out_settle() {
  if (g_behind.settling) return;
  while (!g_behind.pending.empty()) end_oldest();
}

std::string picture_file_name(const char* file_name) {
  const picture_writer* writer = run_state().writer;
  return writer != nullptr ? writer_file_name(*writer, file_name) : std::string(file_name);
}
