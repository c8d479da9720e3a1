#include "disc/formats/cue_image.h"

#include <string>
#include <string_view>
#include <system_error>

#include "disc/formats/cue.h"
#include "disc/formats/track_layout.h"
#include "disc/fs/names.h"
#include "platform/path_text.h"

namespace {

// One folder or file name of a track's path, fit to be joined to a folder:
// not "..", and nothing the host takes as a root (such as "C:" on Windows).
bool plain_component(std::string_view part) {
  return part != ".." && !platform_path(part).has_root_path();
}

// The file that a cue sheet in folder names; an empty path with *refused set
// to why when the name is refused. '/' and '\' both separate folders, as sheets made
// on Windows use '\'. The tracks lie in the sheet's folder or below it: an
// absolute name, or one with a ".." anywhere (which a linked folder could
// lead elsewhere), is refused. Sheets made on hosts whose file names ignore
// case often differ in case from the files: a file name with no file of its
// own is looked up in its folder as game files are.
std::filesystem::path track_path(const std::filesystem::path& folder, const std::string& name,
                                 reason_id* refused) {
  namespace fs = std::filesystem;
  const auto refuse = [refused](reason_id why) {
    *refused = why;
    return fs::path();
  };
  constexpr reason_id kAbsolute = reason_id::name_absolute;
  constexpr reason_id kUp = reason_id::name_leaves_folder;
  if (name.empty()) return refuse(reason_id::name_empty);
  if (name[0] == '/' || name[0] == '\\') return refuse(kAbsolute);
  fs::path dir = folder;
  std::string_view rest = name;
  size_t cut;
  while ((cut = rest.find_first_of("/\\")) != std::string_view::npos) {
    const std::string_view part = rest.substr(0, cut);
    rest.remove_prefix(cut + 1);
    if (part.empty() || part == ".") continue;
    if (!plain_component(part)) return refuse(part == ".." ? kUp : kAbsolute);
    dir /= platform_path(part);
  }
  if (rest.empty() || rest == ".") return refuse(reason_id::name_missing);
  if (!plain_component(rest)) return refuse(rest == ".." ? kUp : kAbsolute);
  const std::string file(rest);
  const fs::path named = dir / platform_path(file);
  std::error_code ec;
  if (fs::exists(named, ec)) return named;
  const fs::path chosen = choose_in_directory(dir, file);
  return chosen.empty() ? named : chosen;
}

// The data track of the image that the cue sheet names, resolved relative to
// the sheet's folder. probe::other when the text is no cue sheet; refused
// when its track file cannot be taken, damaged when it ends before the
// track's volume descriptor; *why then names the file and says why.
probe open_cue(const format_file& file, disc_image* disc, reason* why) {
  std::string text(static_cast<size_t>(file.bytes.size()), '\0');
  if (!file.bytes.read(0, text.data(), text.size())) return probe::other;
  text = platform_file_text(std::move(text));
  cue_data_track track;
  if (!parse_cue_sheet(text, &track)) return probe::other;
  // The track file's name is put in the reason as the sheet gives it.
  const auto refuse = [why, &track](reason_id what, reason_id cause = reason_id::none) {
    *why = reason(what, std::move(track.file)).because(cause);
    return probe::refused;
  };
  // The image is opened as sectors only, never as a sheet again: no loop.
  reason_id refused = reason_id::none;
  const std::filesystem::path image = track_path(file.path.parent_path(), track.file, &refused);
  if (image.empty()) return refuse(reason_id::cue_track_refused, refused);
  std::error_code ec;
  if (!std::filesystem::exists(image, ec)) return refuse(reason_id::cue_track_missing);
  const probe opened = open_sectors(image, disc, why);
  if (opened == probe::damaged) return opened;
  if (opened != probe::found) return refuse(reason_id::cue_track_not_a_file);
  reason settled;
  if (settle_track(*disc->sectors, {{}, track.start, track.sector_size}, &disc->root, &settled) ==
      probe::found)
    return probe::found;
  // A track file that ends before the track's volume descriptor does not
  // hold what the sheet says it does: damaged (cut short, most often).
  if (settled.id == reason_id::track_past_file_end || settled.id == reason_id::track_too_short) {
    *why = reason(reason_id::cue_track_short, std::move(track.file));
    return probe::damaged;
  }
  return refuse(reason_id::cue_track_no_volume);
}

bool cue_claims(const format_file& file) { return file.bytes.size() <= kMaxCueSheet; }

}  // namespace

extern const disc_format kCueFormat = {"CUE",       ".cue",     nullptr, 30,
                                       kNamesFiles, cue_claims, open_cue};
