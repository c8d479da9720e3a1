// A whole menu entry, run through the dialogue in-process on a disc directory
// carved from the input. It must end with 0 or -1, print nothing after the
// menu but done lines and error messages, and leave in the output folder
// exactly the pictures it announced, each a complete and valid BMP file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "program/dialogue.h"

using fuzz_support::fail;

namespace {

// The pictures of each menu entry, in the order in which they are written.
const std::vector<std::string>& entry_pictures(int entry) {
  static const std::vector<std::string> kPictures[4] = {
      {"RESULT1.BMP", "RESULT2.BMP", "RESULT3.BMP", "RESULT4.BMP"},
      {"CHANGE1.BMP", "CHANGE2.BMP", "CHANGE3.BMP", "CHANGE4.BMP"},
      {"TITLEE.BMP", "TITLEJ.BMP", "ENDING.BMP"},
      {"MENUEN_1.BMP", "MENUEN_2.BMP", "MENUEN_3.BMP", "MENUEN_4.BMP", "MENUEN_5.BMP",
       "MENUEN_6.BMP", "MENUEN_7.BMP", "MENUEN_8.BMP", "MENUBK2_1.BMP", "MENUBK2_2.BMP",
       "SAVE_1.BMP", "SAVE_2.BMP", "SAVE_3.BMP", "SAVE_4.BMP"},
  };
  return kPictures[entry - 1];
}

// Sizes in dots of the raw pictures; every other picture is a whole number of
// 16 x 16 characters, at most 64 x 32 of them.
bool expected_size(const std::string& name, uint32_t width, uint32_t height) {
  if (name == "MENUEN_3.BMP") return width == 48 && height == 40;
  if (name.rfind("MENUEN_", 0) == 0 && name >= "MENUEN_4.BMP") return width == 32 && height == 32;
  if (name == "SAVE_3.BMP") return width == 256 && height == 47;
  if (name == "SAVE_4.BMP") return width == 40 && height == 28;
  return width % 16 == 0 && height % 16 == 0 && width <= 1024 && height <= 512;
}

// The folders that live as long as the process: the disc that drive Q names,
// the output folder that is the working folder during a run, and the answer
// files that stand in for the user.
struct world {
  fuzz_support::scratch_dir disc{"disc"};
  fuzz_support::scratch_dir out{"out"};
  fuzz_support::scratch_dir answers{"answers"};
  int home = -1;

  world() {
    if (::setenv("TESK_DRIVE_Q", disc.path().c_str(), 1) != 0) fail("cannot set TESK_DRIVE_Q");
    for (int entry = 1; entry <= 4; ++entry) {
      const std::string text = "q\n" + std::to_string(entry) + "\n";
      fuzz_support::write_file(answers / std::to_string(entry),
                               reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    home = ::open(".", O_RDONLY | O_CLOEXEC);
    if (home < 0) fail("cannot open the working folder");
  }
};

world& the_world() {
  static world w;
  return w;
}

// Runs the dialogue for entry in the output folder and returns its result and output.
result_t run_entry(world& w, int entry, std::string* console) {
  if (std::freopen((w.answers / std::to_string(entry)).c_str(), "r", stdin) == nullptr)
    fail("cannot reopen standard input");
  if (::chdir(w.out.path().c_str()) != 0) fail("cannot enter %s", w.out.path().c_str());
  fuzz_support::stdout_capture capture;
  const result_t result = tesk_dialogue();
  *console = capture.text();
  if (::fchdir(w.home) != 0) fail("cannot return to the working folder");
  return result;
}

void check_console(const std::string& console) {
  static const std::string kPrompt = "number >\n";
  const size_t menu_end = console.find(kPrompt);
  if (menu_end == std::string::npos) fail("the menu was not shown");
  for (size_t at = menu_end + kPrompt.size(); at < console.size();) {
    const size_t end = console.find('\n', at);
    if (end == std::string::npos) fail("output ends inside a line");
    if (console.compare(at, 7, "done > ") != 0 && console.compare(at, 8, "Error!  ") != 0)
      fail("unexpected line: %s", console.substr(at, end - at).c_str());
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world& w = the_world();
  const fuzz_support::carved_disc disc = fuzz_support::carve_disc(data, size);
  w.disc.clear();
  w.out.clear();
  for (const fuzz_support::carved_file& file : disc.files)
    fuzz_support::write_file(w.disc / file.name, file.bytes.data(), file.bytes.size());

  std::string console;
  const result_t result = run_entry(w, disc.entry, &console);
  if (result != 0 && result != -1) fail("entry %d ended with %d", disc.entry, result);
  check_console(console);

  // Every announced picture is one of the entry's, in the entry's order,
  // each at most once.
  const std::vector<std::string>& pictures = entry_pictures(disc.entry);
  const std::vector<std::string> done = fuzz_support::done_names(console);
  size_t next = 0;
  for (const std::string& name : done) {
    const auto it = std::find(pictures.begin() + next, pictures.end(), name);
    if (it == pictures.end()) fail("unexpected or repeated done line for %s", name.c_str());
    next = static_cast<size_t>(it - pictures.begin()) + 1;
  }

  // The output folder holds exactly the announced pictures: nothing partial,
  // no temporary file.
  std::vector<std::string> announced = done;
  std::sort(announced.begin(), announced.end());
  if (w.out.entries() != announced) fail("the output folder differs from the done lines");
  for (const std::string& name : done) {
    fuzz_support::bmp_header header;
    const std::string defect = fuzz_support::bmp_defect(w.out / name, &header);
    if (!defect.empty()) fail("%s: %s", name.c_str(), defect.c_str());
    if (header.bits != 4 && header.bits != 8) fail("%s has %u bits", name.c_str(), header.bits);
    if (!expected_size(name, header.width, header.height))
      fail("%s is %u x %u", name.c_str(), header.width, header.height);
  }

  // What the result says about the pictures: a palette-table set that wrote
  // a picture found its palettes; entry 4 succeeds exactly when all are written.
  const bool titles = std::find(done.begin(), done.end(), "TITLEE.BMP") != done.end() ||
                      std::find(done.begin(), done.end(), "TITLEJ.BMP") != done.end();
  if ((disc.entry <= 2 && !done.empty() && result != 0) ||
      (disc.entry == 3 && titles && result != 0))
    fail("entry %d wrote its set's pictures but ended with %d", disc.entry, result);
  if (disc.entry == 4 && (result == 0) != (done.size() == pictures.size()))
    fail("entry 4 wrote %zu of %zu pictures and ended with %d", done.size(), pictures.size(),
         result);
  return 0;
}
