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
// when the name is refused. '/' and '\' both separate folders, as sheets made
// on Windows use '\'. The tracks lie in the sheet's folder or below it: an
// absolute name, or one with a ".." anywhere (which a linked folder could
// lead elsewhere), is refused. Sheets made on hosts whose file names ignore
// case often differ in case from the files: a file name with no file of its
// own is looked up in its folder as game files are.
std::filesystem::path track_path(const std::filesystem::path& folder, const std::string& name,
                                 const char** refused) {
  namespace fs = std::filesystem;
  const auto refuse = [refused](const char* why) {
    *refused = why;
    return fs::path();
  };
  constexpr const char* kAbsolute = "an absolute name";
  constexpr const char* kUp = "it leads out of the sheet's folder";
  if (name.empty()) return refuse("an empty name");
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
  if (rest.empty() || rest == ".") return refuse("no file name");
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
// when its track file cannot be taken, and *why then names the file and says
// why.
probe open_cue(const format_file& file, disc_image* disc, std::string* why) {
  std::string text(static_cast<size_t>(file.bytes.size()), '\0');
  if (!file.bytes.read(0, text.data(), text.size())) return probe::other;
  text = platform_file_text(std::move(text));
  cue_data_track track;
  if (!parse_cue_sheet(text, &track)) return probe::other;
  const std::string named = "the cue sheet's track file '" + track.file + "'";
  // The image is opened as sectors only, never as a sheet again: no loop.
  const char* refused = "";
  const std::filesystem::path image = track_path(file.path.parent_path(), track.file, &refused);
  if (image.empty()) {
    *why = named + " is refused: " + refused;
    return probe::refused;
  }
  std::error_code ec;
  if (!std::filesystem::exists(image, ec)) {
    *why = named + " is missing";
    return probe::refused;
  }
  if (!open_sectors(image, disc)) {
    *why = named + " cannot be opened as a file";
    return probe::refused;
  }
  if (find_layout(*disc->sectors, track.start, track.sector_size, &disc->root)) return probe::found;
  *why = named + " holds no ISO 9660 volume where the sheet says";
  return probe::refused;
}

bool cue_claims(const format_file& file) { return file.bytes.size() <= kMaxCueSheet; }

}  // namespace

extern const disc_format kCueFormat = {"CUE",       ".cue",     nullptr, 30,
                                       kNamesFiles, cue_claims, open_cue};
