#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/picture_event.h"
#include "common/run_context.h"
#include "output/picture_out.h"
#include "output/picture_writers.h"
#include "report/errormes.h"
#include "support/temp_files.h"

namespace {

using testing_support::temp_dir;

struct told {
  picture_step step;
  std::string name;  // "" for the picture in hand
  picture_outcome outcome;
  std::string reason;
  bool operator==(const told&) const = default;
};

// Listens to the run's picture events as a command-line run with the writer
// named, into folder, and puts the run's state back when it ends.
class event_log final : public picture_listener {
public:
  event_log(const char* writer, const std::string& folder) : saved_(run_state()) {
    run_context& run = run_state();
    run.writer = find_writer(writer);
    run.output_folder = folder;
    run.command_line = true;
    run.quiet = true;
    run.pictures = this;
  }
  ~event_log() {
    picture_out_finish();
    run_state() = saved_;
  }
  void on_picture(const picture_event& e) override {
    events.push_back(
        {e.step, e.file_name != nullptr ? e.file_name : "", e.outcome, std::string(e.reason)});
  }
  std::vector<told> events;

private:
  run_context saved_;
};

constexpr uint8_t kTable[1024] = {};
constexpr uint8_t kDots[8] = {};

// A PNG picture is handed over and ends, written, when the pictures settle;
// a BMP picture ends at once.
TEST(PictureEvents, PicturesBeginAreHandedOverAndEnd) {
  const temp_dir dir;
  {
    event_log log("png", dir.path().string());
    picture_begin("A.BMP");
    ASSERT_EQ(picture_out("A.BMP", kTable, kDots, 4, 2, 8), RES_OK);
    const std::vector<told> handed = {
        {picture_step::begun, "A.BMP", picture_outcome::written, ""},
        {picture_step::handed, "A.BMP", picture_outcome::written, ""}};
    EXPECT_EQ(log.events, handed);
    picture_out_settle();
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[2], (told{picture_step::ended, "A.BMP", picture_outcome::written, ""}));
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "A.PNG"));
  event_log log("bmp", dir.path().string());
  ASSERT_EQ(picture_out("B.BMP", kTable, kDots, 4, 2, 8), RES_OK);
  const std::vector<told> ended = {{picture_step::ended, "B.BMP", picture_outcome::written, ""}};
  EXPECT_EQ(log.events, ended);
}

// A picture that cannot be written ends failed with the reporter's reason
// in its own event, for either writer, handed over or not; a failure the
// reporter meets elsewhere is told for the picture in hand.
TEST(PictureEvents, FailuresCarryTheirReason) {
  const temp_dir dir;
  for (const char* writer : {"bmp", "png"}) {
    SCOPED_TRACE(writer);
    event_log log(writer, (dir.path() / "missing").string());
    const result_t result = picture_out("C.BMP", kTable, kDots, 4, 2, 8);
    picture_out_settle();
    ASSERT_EQ(result, std::string(writer) == "bmp" ? RES_REPORTED : RES_OK);
    ASSERT_FALSE(log.events.empty());
    const told& end = log.events.back();
    EXPECT_EQ(end.step, picture_step::ended);
    EXPECT_EQ(end.name, "C.BMP");
    EXPECT_EQ(end.outcome, picture_outcome::failed);
    EXPECT_FALSE(end.reason.empty());
  }
  event_log log("bmp", dir.path().string());
  errormes_set_file("q:\\SAVE.SCB");
  EXPECT_EQ(errormes(RES_NO_MEMORY, "load"), RES_REPORTED);
  errormes_set_file(nullptr);
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].step, picture_step::ended);
  EXPECT_EQ(log.events[0].name, "");
  EXPECT_EQ(log.events[0].outcome, picture_outcome::failed);
  EXPECT_EQ(log.events[0].reason.rfind("SAVE.SCB: ", 0), 0u) << log.events[0].reason;
}

}  // namespace
