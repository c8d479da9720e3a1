#include "disc/formats/cue_image.h"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "disc/formats/cue.h"
#include "disc/formats/track_layout.h"
#include "disc/fs/names.h"
#include "platform/path_text.h"

namespace {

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
  const std::filesystem::path image = cue_track_path(file.path.parent_path(), track.file, &refused);
  if (image.empty()) return refuse(reason_id::cue_track_refused, refused);
  std::error_code ec;
  if (!std::filesystem::exists(image, ec)) return refuse(reason_id::cue_track_missing);
  const probe opened = open_sectors(image, disc, why);
  if (opened == probe::damaged) return opened;
  if (opened != probe::found) return refuse(reason_id::cue_track_not_a_file);
  return settle_cue_track(disc, std::move(track), why);
}

bool cue_claims(const format_file& file) { return file.bytes.size() <= kMaxCueSheet; }

}  // namespace

probe settle_cue_track(disc_image* disc, cue_data_track track, reason* why) {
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
  *why = reason(reason_id::cue_track_no_volume, std::move(track.file));
  return probe::refused;
}

// The file that a cue sheet in folder names, split as track_name_parts
// splits it; an empty path with *refused set to why when the name is
// refused. Sheets made on hosts whose file names ignore case often differ in
// case from the files: a file name with no file of its own is looked up in
// its folder as game files are.
std::filesystem::path cue_track_path(const std::filesystem::path& folder, const std::string& name,
                                     reason_id* refused) {
  namespace fs = std::filesystem;
  std::vector<std::string> parts;
  if (!track_name_parts(name, &parts, refused)) return fs::path();
  fs::path dir = folder;
  for (size_t i = 0; i + 1 < parts.size(); ++i) dir /= platform_path(parts[i]);
  const fs::path named = dir / platform_path(parts.back());
  std::error_code ec;
  if (fs::exists(named, ec)) return named;
  const fs::path chosen = choose_in_directory(dir, parts.back());
  return chosen.empty() ? named : chosen;
}

extern const disc_format kCueFormat = {"CUE",       ".cue",     nullptr, 30,
                                       kNamesFiles, cue_claims, open_cue};
