#include "program/extract_run.h"

#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "common/run_context.h"
#include "disc/formats/image_kinds.h"
#include "disc/formats/image_open.h"
#include "disc/source/disc_source.h"
#include "disc/source/game_file.h"
#include "output/picture_out.h"
#include "output/picture_writers.h"
#include "platform/console_session.h"
#include "platform/known_folders.h"
#include "platform/os_error.h"
#include "platform/path_text.h"
#include "platform/ui_language.h"
#include "program/desktop_end.h"
#include "program/picture_tally.h"
#include "program/playlist.h"
#include "program/progress.h"
#include "program/revision.h"
#include "program/source_in_use.h"
#include "report/errormes.h"
#include "texts/con_out.h"
#include "texts/reasons.h"

namespace fs = std::filesystem;

namespace {

// The drive root the jobs name their files by; they are looked up in the
// run's source.
constexpr const char* kRunRoot = "q:\\";

struct planned_source {
  std::string shown;  // as given, or joined to its playlist's folder
  fs::path path;
  source_kind kind;
  std::string folder;  // where its pictures go, as printed
};

// Writes "tesk-extract: " and the line, as it stands, on standard error.
void tool_line(const std::string& line) {
  const con_piece pieces[] = {{"tesk-extract: ", piece_kind::own},
                              {line.c_str(), piece_kind::given},
                              {"\n", piece_kind::own}};
  con_write_pieces(true, pieces, 3);
}

// why is a note_line. A desktop window, which has no command line to try
// --help on, gets no hint.
int usage_error(const std::string& why) {
  tool_line(why);
  if (platform_console_alone()) return kExitUsage;
  const con_piece pieces[] = {{note_text(note::try_help), piece_kind::own},
                              {"\n", piece_kind::own}};
  con_write_pieces(true, pieces, 2);
  return kExitUsage;
}

// The subfolder of a source among several: the last component of what was
// given, a disc image's without its extension (discs/disc1.cue: disc1), a
// folder's whole (set.1); Q:\ on Windows gives Q. Empty when that leaves no
// name of a folder inside the output folder.
std::string subfolder_name(const planned_source& source) {
  std::string name = source.shown;
  while (name.size() > 1 && is_path_separator(name.back())) name.pop_back();
  if (is_bare_drive(name)) name.pop_back();
  name.erase(0, path_name_start(name));
  const size_t dot = name.rfind('.');
  if (source.kind == source_kind::image && dot != std::string::npos && dot > 0) name.erase(dot);
  if (name.empty() || name == "." || name == "..") return {};
  return name;
}

// True when folder is the source folder or lies inside it.
bool inside(const fs::path& folder, const fs::path& source) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(folder, ec);
  const fs::path b = fs::weakly_canonical(source, ec);
  if (ec || b.empty()) return false;
  auto i = a.begin();
  for (auto j = b.begin(); j != b.end(); ++j, ++i) {
    if (j->empty() && std::next(j) == b.end()) break;  // a trailing separator
    if (i == a.end() || !same_file_name(platform_path_text(*i), platform_path_text(*j)))
      return false;
  }
  return true;
}

// The sources after playlists are expanded, each with its folder; a usage
// error when a source is missing, two subfolder names clash or a folder
// for pictures lies in a source folder.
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
  const std::string output = host_separators(options.output);
  for (std::string& s : shown) {
    s = host_separators(s);
    planned_source p{s, platform_path(s), source_kind::missing, output};
    // A bare drive names its root, not the folder current on that drive.
    if (is_bare_drive(s)) p.path = platform_path(s + kPathSeparator);
    p.kind = kind_of_source(p.path);
    if (p.kind == source_kind::missing) return usage_error(note_line(note::no_such_source, {s}));
    if (shown.size() > 1) {
      const std::string name = subfolder_name(p);
      if (name.empty()) return usage_error(note_line(note::no_subfolder, {s}));
      for (const planned_source& q : *plan) {
        if (same_file_name(std::string_view(q.folder).substr(path_name_start(q.folder)), name))
          return usage_error(note_line(note::shared_subfolder, {q.shown, s, name}));
      }
      p.folder = path_join(output, name);
    }
    plan->push_back(std::move(p));
  }
  for (const planned_source& p : *plan) {
    for (const planned_source& q : *plan) {
      if (q.kind == source_kind::folder &&
          inside(platform_path(p.folder.empty() ? "." : p.folder), q.path))
        return usage_error(note_line(note::into_source, {p.shown, q.shown}));
    }
  }
  return kExitOk;
}

// The run's last line: its sources and pictures, counted.
void print_summary(size_t sources, size_t sources_failed, const picture_counts& pictures) {
  const auto n = [](size_t count) { return std::to_string(count); };
  tool_line(note_line(note::summary, {n(sources), n(sources_failed), n(pictures.written),
                                      n(pictures.kept), n(pictures.failed)}));
}

lookup_outcome group_on_disc(const picture_group& group) {
  return find_game_file(run_state().source, group.first_file).outcome;
}

// Runs the chosen groups on one source; false when anything failed. With
// every group asked for, a group whose first file is absent is skipped, but
// a source without any group fails.
bool run_source(const cli_options& options, const planned_source& source, picture_tally* tally) {
  errormes_set_source(source.shown.c_str());
  errormes_set_file(nullptr);
  reason why;
  std::unique_ptr<disc_source> disc;
  const source_outcome opened = open_source(source.path, &disc, &why);
  if (opened != source_outcome::opened) {
    report_note(nullptr, opened == source_outcome::not_disc ? note::not_a_disc : note::damaged,
                reason_text(why, true));
    return false;
  }
  if (!source.folder.empty()) {
    std::error_code ec;
    fs::create_directories(platform_path(source.folder), ec);
    if (ec) {
      report_note(source.folder.c_str(), note::cannot_make_folder, os_error_text(ec));
      return false;
    }
  }
  // Sectors mended while the disc was opened: its volume and root.
  for (reason repaired; disc->take_repair(&repaired);) report_reason_note(nullptr, repaired);
  const source_in_use in_use(std::move(disc));
  run_state().output_folder = source.folder;
  bool run[kGroupCount + 1] = {};
  bool any = false;
  for (unsigned number = 1; number <= kGroupCount; ++number) {
    run[number] = options.all_groups ? group_on_disc(*find_group(number)) != lookup_outcome::absent
                                     : options.groups[number];
    any = any || run[number];
  }
  if (!any) report_note(nullptr, note::no_group);
  bool ok = any;
  for (unsigned number = 1; any && number <= kGroupCount; ++number) {
    const picture_group& group = *find_group(number);
    if (!run[number]) {
      if (!options.all_groups) continue;
      // The pictures handed over come first.
      picture_out_settle();
      report_note(group.first_file, note::not_on_disc,
                  std::to_string(number) + " (" + group.name + ")");
      continue;
    }
    if (!tally->run_group(group, kRunRoot)) ok = false;
  }
  if (!tally->end_source()) ok = false;
  return ok;
}

int run_all(const cli_options& options, progress_line& progress) {
  std::vector<planned_source> plan;
  const int planned = plan_sources(options, &plan);
  if (planned != kExitOk) return planned;

  report_set_quiet(options.quiet);
  run_context& run = run_state();
  run.writer = options.writer;
  run.no_clobber = options.no_clobber;
  run.ecm_check = options.check_ecm;
  bool ok = true;
  {
    picture_tally tally;
    size_t sources_failed = 0;
    progress_start(progress, plan.size(), options.quiet);
    for (size_t i = 0; i < plan.size(); ++i) {
      progress_source(progress, i + 1, plan[i].shown);
      if (!run_source(options, plan[i], &tally)) ++sources_failed;
    }
    progress_end(progress);
    picture_out_finish();
    ok = sources_failed == 0;
    // A desktop window says what failed in place of where the pictures went.
    if (plan.size() > 1 || (!ok && platform_console_alone()))
      print_summary(plan.size(), sources_failed, tally.counts());
  }
  if (ok) desktop_set_output(options.output);
  // The dialogue's way from now on.
  run.writer = nullptr;
  run.no_clobber = false;
  run.output_folder.clear();
  return ok ? kExitOk : kExitFailed;
}

// head and the list, broken after a ", " of the list into lines of at most
// 79 columns, each after the first indented by two.
std::string wrapped_list(std::string head, std::string_view list) {
  constexpr size_t kColumns = 79;
  size_t line_start = 0;
  while (head.size() - line_start + list.size() > kColumns) {
    const size_t room = kColumns - (head.size() - line_start);
    const size_t cut = list.substr(0, room + 1).rfind(", ");
    if (cut == std::string_view::npos || cut == 0) break;
    head.append(list.substr(0, cut + 1)).append("\n  ");
    line_start = head.size() - 2;
    list.remove_prefix(cut + 2);
  }
  return head.append(list);
}

void print_version() {
  con_printf("tesk-extract %s\n", build_version());
  if (*build_revision() != '\0') con_printf("source revision: %s\n", build_revision());
  con_printf("picture formats: %s\n%s\n", writer_format_list().c_str(),
             wrapped_list("disc images: ", disc_image_kinds()).c_str());
  con_printf(
      "Copyright (c) the tesk-extract authors\n"
      "License MIT: free to use, change and share; there is NO WARRANTY.\n");
}

}  // namespace

int tesk_command_line(const std::vector<std::string>& args) {
  con_init_command_line();
  errormes_to_stderr(platform_japanese_wanted());
  int status = kExitFailed;
  // Kept past a run cut short, so that the message of that steps it aside too.
  progress_line progress;
  try {
    cli_options options;
    std::string why;
    switch (parse_command_line(args, &options, &why)) {
      case cli_action::help:
        con_printf("%s", cli_usage());
        status = kExitOk;
        break;
      case cli_action::version:
        print_version();
        status = kExitOk;
        break;
      case cli_action::usage_error:
        return usage_error(why);
      case cli_action::run:
        // A source dropped on the program from the desktop: the program's
        // own folder, current there, is no place for its pictures.
        if (args.size() == 1 && platform_console_alone())
          options.output = desktop_drop_folder(options.sources[0], platform_pictures_folder());
        status = run_all(options, progress);
        break;
    }
  } catch (const std::exception&) {
    tool_line(note_line(note::out_of_memory));
    return kExitFailed;
  }
  // What could not reach standard output fails the run, as for any file.
  if (con_out_error() == 0) return status;
  tool_line(note_line(note::write_error, {os_error_text(con_out_error())}));
  return kExitFailed;
}
