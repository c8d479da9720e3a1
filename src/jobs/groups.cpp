/*
 * Binds each menu number to the extraction jobs behind it, the pictures they write and the game
 * files they read, all in one constant table. A caller looks a group up by number, then either
 * runs it whole or steps through its jobs one at a time, passing the result so far from call to
 * call. Both ways go through the same function, so they combine results alike.
 */
#include "jobs/groups.h"

#include "jobs/jobs.h"

namespace {

// The table holds functions that take only the root, so these wrappers fix the base name and
// picture count. The count also picks the naming in ext_prg_set: 2 gives the letters E and J, 4
// gives the digits 1 to 4.
result_t run_result_set(const char* root) { return ext_prg_set(root, "RESULT", 4); }
result_t run_change_set(const char* root) { return ext_prg_set(root, "CHANGE", 4); }
result_t run_title_set(const char* root) { return ext_prg_set(root, "TITLE", 2); }

constexpr const char* kResult[] = {"RESULT1.BMP", "RESULT2.BMP", "RESULT3.BMP", "RESULT4.BMP"};
constexpr const char* kChange[] = {"CHANGE1.BMP", "CHANGE2.BMP", "CHANGE3.BMP", "CHANGE4.BMP"};
constexpr const char* kTitle[] = {"TITLEE.BMP", "TITLEJ.BMP"};
constexpr const char* kEnding[] = {"ENDING.BMP"};
constexpr const char* kMenu[] = {"MENUEN_1.BMP", "MENUEN_2.BMP", "MENUEN_3.BMP", "MENUEN_4.BMP",
                                 "MENUEN_5.BMP", "MENUEN_6.BMP", "MENUEN_7.BMP", "MENUEN_8.BMP"};
constexpr const char* kCommonMenu[] = {"MENUBK2_1.BMP", "MENUBK2_2.BMP", "SAVE_1.BMP",
                                       "SAVE_2.BMP",    "SAVE_3.BMP",    "SAVE_4.BMP"};

// The game files each group reads: a set's programs and its pictures' maps
// and characters, and the common data.
constexpr const char* kResultFiles[] = {"RESULT.PRG",  "RESULT1.PNB", "RESULT1.SCB",
                                        "RESULT2.PNB", "RESULT2.SCB", "RESULT3.PNB",
                                        "RESULT3.SCB", "RESULT4.PNB", "RESULT4.SCB"};
constexpr const char* kChangeFiles[] = {"CHANGE.PRG",  "CHANGE1.PNB", "CHANGE1.SCB",
                                        "CHANGE2.PNB", "CHANGE2.SCB", "CHANGE3.PNB",
                                        "CHANGE3.SCB", "CHANGE4.PNB", "CHANGE4.SCB"};
constexpr const char* kTitleFiles[] = {"TITLE.PRG",  "TITLEE.PNB", "TITLEE.SCB", "TITLEJ.PNB",
                                       "TITLEJ.SCB", "COMMON.DAT", "ENDING.PNB", "ENDING.SCB"};
constexpr const char* kMenuFiles[] = {"MENUEN.PRG",  "MENUEN.BIN", "MENUEN.CGB", "COMMON.DAT",
                                      "MENUBK2.BIN", "SAVE.SCB",   "SAVE.CGB"};

// N is deduced from the array, so picture_count follows the list of names when that changes.
template <size_t N>
constexpr picture_job job(result_t (*run)(const char*), const char* const (&pictures)[N]) {
  return {run, pictures, N};
}

// Entries must stay in number order without gaps, because find_group indexes by number - 1.
constexpr picture_group kGroups[kGroupCount] = {
    {1, "Play Result", "RESULT.PRG", {job(run_result_set, kResult)}, 1, false, kResultFiles},
    {2, "Disc change", "CHANGE.PRG", {job(run_change_set, kChange)}, 1, false, kChangeFiles},
    {3,
     "Title (+GameOver)",
     "TITLE.PRG",
     {job(run_title_set, kTitle), job(ext_ending, kEnding)},
     2,
     false,
     kTitleFiles},
    {4,
     "System menu",
     "MENUEN.PRG",
     {job(ext_menuen, kMenu), job(ext_common_menu, kCommonMenu)},
     2,
     true,
     kMenuFiles},
};

}  // namespace

const picture_group* find_group(unsigned number) {
  if (number < 1 || number > kGroupCount) return nullptr;
  return &kGroups[number - 1];
}

result_t run_job(const picture_group& group, size_t index, const char* drive_root,
                 result_t so_far) {
  const result_t r = group.jobs[index].run(drive_root);
  // The first job's result replaces so_far. A later one is ORed in or dropped: with -1 from job 0
  // and 0 from job 1, both kinds of group end at -1; with 0 and then -1, only an OR group does.
  if (index == 0) return r;
  return group.result_is_or ? so_far | r : so_far;
}

result_t run_group(const picture_group& group, const char* drive_root) {
  result_t result = RES_OK;
  // A failed job does not end the loop.
  for (size_t i = 0; i < group.job_count; ++i) result = run_job(group, i, drive_root, result);
  return result;
}
