#include "program/extract_run.h"

#include <filesystem>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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
#include "program/file_digest.h"
#include "program/picture_tally.h"
#include "program/plan.h"
#include "program/progress.h"
#include "program/revision.h"
#include "program/run_report.h"
#include "program/source_in_use.h"
#include "report/errormes.h"
#include "texts/con_out.h"
#include "texts/reasons.h"

namespace fs = std::filesystem;

namespace {

// The drive root the jobs name their files by; they are looked up in the
// run's source.
constexpr const char* kRunRoot = "q:\\";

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

// The run's last line: its sources and pictures, counted.
void print_summary(size_t sources, size_t sources_failed, const picture_counts& pictures) {
  const auto n = [](size_t count) { return std::to_string(count); };
  tool_line(note_line(note::summary, {n(sources), n(sources_failed), n(pictures.written),
                                      n(pictures.kept), n(pictures.failed)}));
}

// Tells the source the game files of the groups the run may run, which a
// source read forward only reads now, in one pass.
void gather_game_files(const cli_options& options, disc_source& disc) {
  try {
    std::vector<const char*> names;
    for (unsigned number = 1; number <= kGroupCount; ++number) {
      if (!options.all_groups && !options.groups[number]) continue;
      const std::span<const char* const> files = find_group(number)->files;
      names.insert(names.end(), files.begin(), files.end());
    }
    disc.gather(names);
  } catch (const std::bad_alloc&) {
    // Each lookup reads its own file.
  }
}

lookup_outcome group_on_disc(const picture_group& group) {
  return find_game_file(run_state().source, group.first_file).outcome;
}

// Runs the chosen groups on one source; false when anything failed. With
// every group asked for, a group whose first file is absent is skipped, but
// a source without any group fails.
bool run_source(const cli_options& options, const planned_source& source, picture_tally* tally,
                run_report* report) {
  errormes_set_file(nullptr);
  if (source.kind == source_kind::missing) {
    // A playlist's line naming nothing: "PLAYLIST:NUMBER: LINE: ...".
    errormes_set_source(source.listed.c_str());
    report_note(source.line.c_str(), note::no_such_disc);
    report->begin_source(source.shown, source.folder);
    report->source_missing({"no_such_disc", note_text(note::no_such_disc)});
    return false;
  }
  errormes_set_source(source.shown.c_str());
  report->begin_source(source.shown, source.folder);
  reason why;
  std::unique_ptr<disc_source> disc;
  source_facts facts;
  // An archive listed when planning is not listed again.
  const source_outcome opened =
      source.inside || source.listing
          ? open_archive_source(source.path, source.inside ? &source.inside->entry : nullptr, &disc,
                                &why, &facts, source.listing.get())
          : open_source(source.path, &disc, &why, &facts);
  if (facts.container != nullptr)
    facts.container_path = source.inside ? source.archive : source.shown;
  report->source_opened(opened, why, facts);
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
      report->source_failed({"cannot_make_folder", note_text(note::cannot_make_folder) +
                                                       std::string(": ") + os_error_text(ec)});
      return false;
    }
  }
  // Sectors mended while the disc was opened: its volume and root.
  for (reason repaired; disc->take_repair(&repaired);) report_reason_note(nullptr, repaired);
  gather_game_files(options, *disc);
  const source_in_use in_use(std::move(disc));
  run_state().output_folder = source.folder;
  bool run[kGroupCount + 1] = {};
  bool any = false;
  for (unsigned number = 1; number <= kGroupCount; ++number) {
    run[number] = options.all_groups ? group_on_disc(*find_group(number)) != lookup_outcome::absent
                                     : options.groups[number];
    any = any || run[number];
  }
  if (!any) {
    report_note(nullptr, note::no_group);
    report->source_failed({"no_group", note_text(note::no_group)});
  }
  bool ok = any;
  for (unsigned number = 1; any && number <= kGroupCount; ++number) {
    const picture_group& group = *find_group(number);
    if (!run[number]) {
      if (!options.all_groups) continue;
      // The pictures handed over come first.
      picture_out_settle();
      const std::string named = std::to_string(number) + " (" + group.name + ")";
      report_note(group.first_file, note::not_on_disc, named);
      report->group_asked(group, {"group_not_on_disc", note_line(note::not_on_disc, {named})});
      continue;
    }
    report->group_asked(group);
    if (!tally->run_group(group, kRunRoot)) {
      ok = false;
      report->group_failed();
    }
  }
  if (!tally->end_source()) ok = false;
  return ok;
}

// Writes SHA256SUMS into each folder of pictures; false, said, when one
// cannot be written.
bool write_checksums(const run_report& report) {
  std::string folder;
  int error = 0;
  if (report.write_checksums(&folder, &error)) return true;
  tool_line(note_line(note::checksums_unwritten, {path_join(folder, "SHA256SUMS")}) + ": " +
            os_error_text(error));
  return false;
}

// Writes the run's report; false, said, when it cannot be written.
bool write_run_report(const cli_options& options, const run_report& report, bool ok) {
  std::vector<unsigned> groups;
  for (unsigned number = 1; number <= kGroupCount; ++number)
    if (options.all_groups || options.groups[number]) groups.push_back(number);
  const std::string document =
      report.document({options.writer->name, groups, options.output, ok ? kExitOk : kExitFailed});
  int error = 0;
  if (write_report(options.report, document, &error)) return true;
  tool_line(note_line(note::report_unwritten, {options.report}) + ": " + os_error_text(error));
  return false;
}

int run_all(const cli_options& options, progress_line& progress) {
  if (options.checksums && !sha256_built_in())
    return usage_error(note_line(note::no_sha256, {kSha256Package}));
  std::vector<planned_source> plan;
  std::string why;
  if (!plan_sources(options, &plan, &why)) return usage_error(why);

  report_set_quiet(options.quiet);
  run_context& run = run_state();
  run.writer = options.writer;
  run.no_clobber = options.no_clobber;
  run.ecm_check = options.check_ecm;
  // The report takes standard output.
  run.no_done_lines = options.report == "-";
  bool ok = true;
  run_report report((!options.report.empty() || options.checksums) && sha256_built_in());
  {
    picture_tally tally;
    tally.set_record(&report);
    size_t sources_failed = 0;
    progress_start(progress, plan.size(), options.quiet);
    for (size_t i = 0; i < plan.size(); ++i) {
      progress_source(progress, i + 1, plan[i].shown);
      if (!run_source(options, plan[i], &tally, &report)) ++sources_failed;
    }
    progress_end(progress);
    picture_out_finish();
    ok = sources_failed == 0 && (!options.checksums || write_checksums(report));
    // A desktop window says what failed in place of where the pictures went.
    if (plan.size() > 1 || (!ok && platform_console_alone()))
      print_summary(plan.size(), sources_failed, tally.counts());
  }
  if (!options.report.empty() && !write_run_report(options, report, ok)) ok = false;
  if (ok) desktop_set_output(options.output);
  // The dialogue's way from now on.
  run.no_done_lines = false;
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
