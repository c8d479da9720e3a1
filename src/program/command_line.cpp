/*
 * Turns the argument list into cli_options. One pass over the arguments sorts them into sources,
 * long options and bundled short ones. Both option forms are looked up in a single table, whose
 * takes_value sends them either to the flag setter or to the value parser. Values are checked as
 * they are met, so the first bad argument ends the parse with a message in *why, and options then
 * holds whatever came before it.
 */
#include "program/command_line.h"

#include <algorithm>
#include <cstring>

#include "common/ascii.h"
#include "report/errormes.h"

namespace {

enum class option_id {
  groups,
  output,
  format,
  no_clobber,
  check_ecm,
  report,
  checksums,
  quiet,
  verify,
  dat,
  help,
  version
};

struct known_option {
  option_id id;
  char short_name;
  const char* long_name;
  bool takes_value;
};

// Both lookups walk this table. Short names must differ, since the first match wins, and no long
// name may be the start of another: the prefix search stops at its second match and could miss an
// exact name further down.
constexpr known_option kOptions[] = {
    {option_id::groups, 'g', "groups", true},
    {option_id::output, 'o', "output", true},
    {option_id::format, 'f', "format", true},
    {option_id::no_clobber, 'n', "no-clobber", false},
    {option_id::check_ecm, 'c', "check-ecm", false},
    {option_id::report, 'r', "report", true},
    {option_id::checksums, 's', "checksums", false},
    {option_id::quiet, 'q', "quiet", false},
    {option_id::verify, 'v', "verify", false},
    {option_id::dat, 'd', "dat", true},
    {option_id::help, 'h', "help", false},
    {option_id::version, 'V', "version", false},
};

const known_option* find_short(char name) {
  for (const known_option& o : kOptions) {
    if (o.short_name == name) return &o;
  }
  return nullptr;
}

// The long option named by name or by its only option starting with name;
// nullptr for none, and *ambiguous set when several start with it.
const known_option* find_long(std::string_view name, bool* ambiguous) {
  // Holds the single prefix match so far. "out" finds only "output", while "ver" meets "verify",
  // then "version", and is ambiguous.
  const known_option* found = nullptr;
  for (const known_option& o : kOptions) {
    const std::string_view full = o.long_name;
    if (name == full) return &o;
    // An empty name, as from "--=x", would start every option; it is passed over and ends as
    // unknown.
    if (name.empty() || !full.starts_with(name)) continue;
    *ambiguous = found != nullptr;
    found = *ambiguous ? nullptr : &o;
    if (*ambiguous) return nullptr;
  }
  return found;
}

// "all" or a comma-separated list of group numbers.
bool parse_groups(const std::string& list, cli_options* options) {
  if (ascii_equal_folded(list, "all")) {
    options->all_groups = true;
    return true;
  }
  // Indexed by the group number itself, so slot 0 stays unused. The choice is gathered here first,
  // so that a bad list leaves options untouched.
  bool chosen[kGroupCount + 1] = {};
  size_t start = 0;
  while (true) {
    const size_t end = std::min(list.find(',', start), list.size());
    // Each item must be one digit from 1 to kGroupCount. "1,3" sets slots 1 and 3; "1," fails
    // because its last item is empty, as does an empty list. The length is tested first, which
    // keeps list[start] inside the text. A repeated number does no harm.
    if (end - start != 1 || list[start] < '1' || list[start] > '0' + static_cast<int>(kGroupCount))
      return false;
    chosen[list[start] - '0'] = true;
    if (end == list.size()) break;
    start = end + 1;
  }
  options->all_groups = false;
  // The whole array is replaced, so a later list overrides an earlier one instead of adding to it.
  std::memcpy(options->groups, chosen, sizeof chosen);
  return true;
}

// Takes the value of one option; false with *why for a value it refuses.
bool take_value(const known_option& o, const std::string& value, cli_options* options,
                std::string* why) {
  switch (o.id) {
    case option_id::groups:
      if (parse_groups(value, options)) return true;
      *why = note_line(note::bad_groups, {value});
      return false;
    case option_id::output:
    case option_id::report:
      if (value.empty()) {
        *why = note_line(o.id == option_id::output ? note::empty_output : note::empty_report);
        return false;
      }
      (o.id == option_id::output ? options->output : options->report) = value;
      return true;
    case option_id::dat:
      if (value.empty()) {
        *why = note_line(note::empty_dat);
        return false;
      }
      // Unlike the other values, which replace the one before, each of these is added to the list.
      options->dats.push_back(value);
      return true;
    case option_id::format:
      if (const picture_writer* writer = find_writer(value)) {
        options->writer = writer;
        return true;
      }
      *why = note_line(note::bad_format, {value});
      return false;
    default:
      return true;
  }
}

// The value of option o (written as shown): the glued text when glued is
// true, otherwise the next argument, which *i then moves past.
bool take_option_value(const known_option& o, const std::string& shown, bool glued,
                       const std::string& glued_text, const std::vector<std::string>& args,
                       size_t* i, cli_options* options, std::string* why) {
  // A glued value may be empty and still counts as given; only a missing next argument is refused
  // here.
  if (!glued && *i + 1 >= args.size()) {
    *why = note_line(note::needs_value, {shown});
    return false;
  }
  // The next argument is taken whatever it begins with: in "-o -n" the value is "-n". Moving *i on
  // keeps the caller's loop from reading it again as an option or source.
  return take_value(o, glued ? glued_text : args[++*i], options, why);
}

// Sets a flag; help and version end the parse.
cli_action take_flag(const known_option& o, cli_options* options) {
  if (o.id == option_id::no_clobber) options->no_clobber = true;
  if (o.id == option_id::check_ecm) options->check_ecm = true;
  if (o.id == option_id::checksums) options->checksums = true;
  if (o.id == option_id::quiet) options->quiet = true;
  if (o.id == option_id::verify) options->verify = true;
  if (o.id == option_id::help) return cli_action::help;
  if (o.id == option_id::version) return cli_action::version;
  // Here run means that parsing goes on; the callers return any other action at once.
  return cli_action::run;
}

}  // namespace

cli_action parse_command_line(const std::vector<std::string>& args, cli_options* options,
                              std::string* why) {
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is too short to be an option and counts as a source, as does everything after
    // "--".
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      options->sources.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg[1] == '-') {
      const size_t equals = arg.find('=');
      // Without '=' the count is npos, which takes the rest of the argument. In "--format=x" the
      // '=' is at 8, so 6 characters are taken: "format".
      const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
      bool ambiguous = false;
      const known_option* o = find_long(name, &ambiguous);
      if (o == nullptr) {
        *why = note_line(ambiguous ? note::ambiguous_option : note::unknown_option, {"--" + name});
        return cli_action::usage_error;
      }
      if (!o->takes_value) {
        if (equals != std::string::npos) {
          *why = note_line(note::takes_no_value, {std::string("--") + o->long_name});
          return cli_action::usage_error;
        }
        const cli_action action = take_flag(*o, options);
        // Help and version win over whatever follows, which is not looked at, and need no source.
        if (action != cli_action::run) return action;
        continue;
      }
      // An '=' with nothing after it still glues an empty value, so the next argument is not used
      // up.
      const bool glued = equals != std::string::npos;
      if (!take_option_value(*o, std::string("--") + o->long_name, glued,
                             arg.substr(glued ? equals + 1 : 0), args, &i, options, why))
        return cli_action::usage_error;
      continue;
    }
    // Short options, bundled; one that takes a value takes the rest of the
    // argument or the next one.
    for (size_t at = 1; at < arg.size(); ++at) {
      const known_option* o = find_short(arg[at]);
      if (o == nullptr) {
        *why = note_line(note::unknown_option, {std::string("-") + arg[at]});
        return cli_action::usage_error;
      }
      if (!o->takes_value) {
        const cli_action action = take_flag(*o, options);
        if (action != cli_action::run) return action;
        continue;
      }
      // In "-nopics" n is a flag and o takes "pics"; in "-no pics" o ends the bundle and takes the
      // next argument. An '=' is not split off here: "-o=x" gives "=x".
      const bool glued = at + 1 < arg.size();
      if (!take_option_value(*o, std::string("-") + arg[at], glued, arg.substr(glued ? at + 1 : 0),
                             args, &i, options, why))
        return cli_action::usage_error;
      // The value used up the rest of this argument, or o was its last letter.
      break;
    }
  }
  // Checked only after the last argument, since sources and options may come in any order.
  if (options->sources.empty()) {
    *why = note_line(note::no_source);
    return cli_action::usage_error;
  }
  return cli_action::run;
}
