#include "console/extract_run.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "console/con_out.h"
#include "console/errormes.h"
#include "console/playlist.h"
#include "disc/drive_binding.h"
#include "disc/game_file.h"
#include "disc/image_open.h"
#include "platform/ascii.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace {

// The drive root the jobs get; its letter is bound to each source in turn.
constexpr char kRunLetter = 'q';
constexpr const char* kRunRoot = "q:\\";

struct planned_source {
  std::string shown;  // as given, or joined to its playlist's folder
  fs::path path;
  std::string folder;  // where its pictures go, as printed
};

int usage_error(const std::string& why) {
  con_eprintf("tesk-extract: %s\nTry 'tesk-extract --help'.\n", why.c_str());
  return kExitUsage;
}

// Japanese messages when the first set of LC_ALL, LC_MESSAGES and LANG
// begins with "ja".
bool japanese_wanted() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value[0] == 'j' && value[1] == 'a';
  }
  return false;
}

// The last component of shown without its extension (discs/disc1.cue: disc1;
// Q:\ on Windows: Q); empty when there is none to take.
std::string subfolder_name(const std::string& shown, const fs::path& path) {
  std::string name = shown;
  while (name.size() > 1 && is_path_separator(name.back())) name.pop_back();
#if defined(_WIN32)
  // A bare drive is named by its letter.
  if (name.size() == 2 && name[1] == ':') name.pop_back();
#endif
  name.erase(0, path_name_start(name));
  if (name.empty() || name == "." || name == "..") {
    std::error_code ec;
    name = platform_path_text(fs::weakly_canonical(path, ec).filename());
  }
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  if (name.empty() || is_path_separator(name[0])) return std::string();
  return name;
}

// The sources after playlists are expanded, each with its folder; a usage
// error when a source is missing or two subfolder names clash.
int plan_sources(const cli_options& options, std::vector<planned_source>* plan) {
  std::vector<std::string> shown;
  for (const std::string& source : options.sources) {
    if (!is_playlist(source)) {
      shown.push_back(source);
      continue;
    }
    std::string why;
    if (!read_playlist(source, &shown, &why)) return usage_error(why);
  }
  for (const std::string& s : shown) {
    planned_source p{s, platform_path(s), std::string()};
#if defined(_WIN32)
    // A bare drive names its root, not the folder current on that drive.
    if (s.size() == 2 && s[1] == ':') p.path = platform_path(s + '\\');
#endif
    std::error_code ec;
    if (!fs::exists(p.path, ec)) return usage_error("no such disc folder or image: " + s);
    plan->push_back(std::move(p));
  }
  if (plan->size() == 1) {
    (*plan)[0].folder = options.output;
    return kExitOk;
  }
  std::vector<std::string> names;
  for (planned_source& p : *plan) {
    const std::string name = subfolder_name(p.shown, p.path);
    if (name.empty()) return usage_error("no subfolder name for " + p.shown);
    for (size_t i = 0; i < names.size(); ++i) {
      if (ascii_equal_folded(names[i], name))
        return usage_error("sources " + (*plan)[i].shown + " and " + p.shown +
                           " would share the subfolder " + name);
    }
    names.push_back(name);
    p.folder = path_join(options.output, name);
  }
  return kExitOk;
}

// What became of the pictures of the group's job in hand. A picture the job
// never handed over is explained when a failure was reported in its place;
// otherwise it gets a line of its own.
struct group_tally {
  const picture_group* group = nullptr;
  size_t job = 0;               // the job in hand
  size_t next = 0;              // its next picture expected
  unsigned long messages = 0;   // failure messages counted when the last picture was settled
  bool report_follows = false;  // the last picture handed over failed; its report comes next
  bool failed = false;
};

size_t index_of(const picture_job& job, const char* name, size_t from) {
  for (size_t i = from; i < job.picture_count; ++i) {
    if (std::strcmp(job.pictures[i], name) == 0) return i;
  }
  return job.picture_count;
}

// The pictures of the job in hand from tally->next up to end were never
// handed over.
void settle_skipped(group_tally* tally, size_t end) {
  const picture_job& job = tally->group->jobs[tally->job];
  unsigned long reported = errormes_count() - tally->messages;
  if (tally->report_follows && reported > 0) --reported;
  for (size_t i = tally->next; i < end; ++i) {
    tally->failed = true;
    if (reported == 0) report_note(picture_file_name(job.pictures[i]).c_str(), "not written");
  }
  tally->next = end;
}

void on_picture(const char* file_name, result_t result, void* context) {
  auto* tally = static_cast<group_tally*>(context);
  if (tally->job >= tally->group->job_count) return;
  const picture_job& job = tally->group->jobs[tally->job];
  const size_t at = index_of(job, file_name, tally->next);
  if (at == job.picture_count) return;
  settle_skipped(tally, at);
  tally->next = at + 1;
  tally->report_follows = result != RES_OK;
  if (result != RES_OK) tally->failed = true;
  tally->messages = errormes_count();
}

// Settles the job just run and moves on to the next.
void after_job(const picture_job& job, void* context) {
  auto* tally = static_cast<group_tally*>(context);
  settle_skipped(tally, job.picture_count);
  ++tally->job;
  tally->next = 0;
  tally->report_follows = false;
  tally->messages = errormes_count();
}

// Runs one group on the bound source; false when any of its pictures failed.
bool run_one_group(const picture_group& group, picture_target* target) {
  group_tally tally;
  tally.group = &group;
  tally.messages = errormes_count();
  target->context = &tally;
  const result_t result = run_group(group, kRunRoot, after_job, &tally);
  target->context = nullptr;
  return result == RES_OK && !tally.failed;
}

bool group_on_disc(const picture_group& group) {
  std::string path = std::string(kRunRoot) + group.first_file;
  return find_game_file(path.c_str()).outcome == lookup_outcome::found;
}

// Runs the chosen groups on one source; false when anything failed.
bool run_source(const cli_options& options, const planned_source& source, picture_target* target) {
  errormes_set_source(source.shown.c_str());
  errormes_set_file(nullptr);
  std::string why;
  const source_outcome opened = bind_drive(kRunLetter, source.path, &why);
  if (opened != source_outcome::opened) {
    if (opened == source_outcome::not_disc)
      why = "not a disc folder or image" + (why.empty() ? "" : ": " + why);
    report_note(nullptr, why.c_str());
    return false;
  }
  if (!source.folder.empty()) {
    std::error_code ec;
    fs::create_directories(platform_path(source.folder), ec);
    if (ec) {
      unbind_drive(kRunLetter);
      report_note(source.folder.c_str(), "cannot make the folder");
      return false;
    }
  }
  target->folder = source.folder;
  bool ok = true;
  for (unsigned number = 1; number <= kGroupCount; ++number) {
    if (!options.all_groups && !options.groups[number]) continue;
    const picture_group& group = *find_group(number);
    if (options.all_groups && !group_on_disc(group)) {
      const std::string note = std::string("not on this disc: group ") +
                               static_cast<char>('0' + number) + " (" + group.name + ") skipped";
      report_note(group.first_file, note.c_str());
      continue;
    }
    if (!run_one_group(group, target)) ok = false;
  }
  unbind_drive(kRunLetter);
  return ok;
}

int run_all(const cli_options& options) {
  std::vector<planned_source> plan;
  const int planned = plan_sources(options, &plan);
  if (planned != kExitOk) return planned;

  errormes_to_stderr(japanese_wanted());
  report_set_quiet(options.quiet);
  picture_target target;
  target.format = options.format;
  target.no_clobber = options.no_clobber;
  target.observer = on_picture;
  picture_out_set_target(&target);
  bool ok = true;
  for (const planned_source& source : plan) {
    if (!run_source(options, source, &target)) ok = false;
  }
  picture_out_set_target(nullptr);
  return ok ? kExitOk : kExitFailed;
}

void print_version() {
  con_printf("tesk-extract 1.01\n");
  con_printf("picture formats: BMP PNG; disc images: %s\n", disc_image_kinds());
}

}  // namespace

int tesk_command_line(const std::vector<std::string>& args) {
  try {
    cli_options options;
    std::string why;
    switch (parse_command_line(args, &options, &why)) {
      case cli_action::help:
        con_printf("%s", cli_usage());
        return kExitOk;
      case cli_action::version:
        print_version();
        return kExitOk;
      case cli_action::usage_error:
        return usage_error(why);
      case cli_action::run:
        break;
    }
    return run_all(options);
  } catch (const std::exception&) {
    con_eprintf("tesk-extract: out of memory\n");
    return kExitFailed;
  }
}
