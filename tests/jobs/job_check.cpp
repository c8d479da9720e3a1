/*
 * Runs the tool on a disc written to a temporary folder and compares its console text, exit status
 * and output files with what a test expects. Constructing an entry_run performs the whole run, so
 * its result and written() can be used at once. check() takes a table row through the full path,
 * from sample to disc to run, while expect_picture examines a single file's contents.
 */
#include "jobs/job_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "support/bmp_check.h"
#include "support/text.h"

namespace job_check {

using namespace testing_support;

entry_run::entry_run(const disc_fixture::disc& disc, char entry, std::vector<std::string> env,
                     const std::string& unreadable) {
  disc.write(disc_dir.path());
  if (!unreadable.empty()) {
    // The disc has just been written with this file, and symlink() fails if the name already
    // exists.
    std::filesystem::remove(disc_dir / unreadable);
    // Reading a process's own memory at offset 0 fails with an I/O error.
    if (::symlink("/proc/self/mem", (disc_dir / unreadable).c_str()) != 0)
      ADD_FAILURE() << "cannot link " << unreadable;
  }
  env.push_back("TESK_DRIVE_Q=" + disc_dir.path().string());
  // Both answers are supplied up front: entry '1' gives the input "q\n1\n".
  result = run_tool(std::string("q\n") + entry + "\n", out_dir.path(), env);
}

std::vector<std::string> entry_run::written() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out_dir.path()))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted to make them comparable with
  // files_of.
  std::sort(names.begin(), names.end());
  return names;
}

std::string dialogue_text() { return drive_prompt_text() + menu_text(); }

// Keeps the given order, which is the order of the reports; no names give an empty string.
std::string done(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += "done > " + name + ".BMP\n";
  return text;
}

std::vector<std::string> files_of(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(name + ".BMP");
  std::sort(files.begin(), files.end());
  return files;
}

void expect_picture(const std::filesystem::path& file, const disc_fixture::picture& want,
                    uint16_t bits, const bytes& table) {
  SCOPED_TRACE(file.filename().string());
  ASSERT_TRUE(std::filesystem::exists(file));
  const bytes data = read_file(file);
  // 54 bytes are the file header of 14 and the info header of 40. This check must come before the
  // reads below, which would otherwise pass the end of a short file.
  ASSERT_GE(data.size(), 54 + table.size());
  EXPECT_EQ(data[28] | data[29] << 8, bits);
  EXPECT_EQ(bytes(data.begin() + 54, data.begin() + 54 + static_cast<ptrdiff_t>(table.size())),
            table);

  uint32_t width = 0, height = 0;
  std::vector<rgb> pixels;
  std::string error;
  ASSERT_TRUE(read_bmp_pixels(file, &width, &height, &pixels, nullptr, &error)) << error;
  ASSERT_EQ(width, want.width);
  ASSERT_EQ(height, want.height);
  size_t wrong = 0, first = 0;
  // Runs from the last dot to the first, so that first ends up as the lowest wrong index. Counting
  // gives one message instead of one per dot.
  for (size_t i = pixels.size(); i-- > 0;) {
    if (!(pixels[i] == want.pixels[i])) {
      ++wrong;
      first = i;
    }
  }
  // Dots are stored row by row: at width 320, index 700 is x 60, y 2.
  EXPECT_EQ(wrong, 0u) << "first wrong pixel at x " << first % width << ", y " << first / width;
}

// Changes to the parts come before build() so that they reach the files; changes to the files come
// after it so that they are not overwritten. Pictures are checked by name only.
void check(const failure_case& c) {
  disc_fixture::sample s = disc_fixture::make_sample();
  // A row's nullptr makes an empty function, and calling one would throw.
  if (c.change_parts) c.change_parts(s);
  disc_fixture::disc d = s.build();
  if (c.change_files) c.change_files(d);
  const entry_run run(d, c.entry);
  EXPECT_EQ(run.result.out, dialogue_text() + c.output);
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.status, c.status);
  EXPECT_EQ(run.written(), files_of(c.pictures));
}

std::string case_name(const ::testing::TestParamInfo<failure_case>& info) {
  return info.param.name;
}

// The name is captured by value because the row keeps the function after this call.
std::function<void(disc_fixture::disc&)> erase_file(const std::string& name) {
  return [name](disc_fixture::disc& d) { d.files.erase(name); };
}

std::function<void(disc_fixture::disc&)> resize_file(const std::string& name, size_t size) {
  return [name, size](disc_fixture::disc& d) { d.files[name].resize(size); };
}

}  // namespace job_check
