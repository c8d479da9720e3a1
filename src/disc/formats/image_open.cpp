#include "disc/formats/image_open.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "disc/filters/chd/chd_header.h"
#include "disc/formats/cue.h"
#include "disc/formats/image_formats.h"
#include "disc/fs/names.h"
#include "platform/path_text.h"
#ifdef TESK_CHD
#include "disc/filters/chd/chd_codecs.h"
#include "disc/filters/chd/chd_image.h"
#endif

namespace {

// Takes the layout of sectors of sector_size bytes from start when it shows
// an ISO 9660 volume there.
bool find_layout(disc_sectors& sectors, uint64_t start, uint32_t sector_size, iso_extent* root) {
  std::string ignored;
  return settle_track(sectors, {{}, start, sector_size}, root, &ignored) == probe::found;
}

bool open_sectors(const std::filesystem::path& path, disc_image* disc) {
  std::unique_ptr<image_bytes> bytes = open_host_bytes(path);
  if (bytes == nullptr) return false;
  disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(bytes)));
  return disc->sectors != nullptr;
}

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

// The data track of the image that the cue sheet in sectors names, resolved
// relative to the sheet's folder. Not a disc when the text is no cue sheet or
// its track file cannot be taken; *why then names the file and says why.
source_outcome open_cue_track(const std::filesystem::path& sheet, disc_image* disc,
                              std::string* why) {
  disc_sectors& text_file = *disc->sectors;
  if (text_file.file_size() > kMaxCueSheet) return source_outcome::not_disc;
  std::string text(static_cast<size_t>(text_file.file_size()), '\0');
  if (!text_file.read_bytes(0, text.data(), text.size())) return source_outcome::not_disc;
  text = platform_file_text(std::move(text));
  cue_data_track track;
  if (!parse_cue_sheet(text, &track)) return source_outcome::not_disc;
  const std::string named = "the cue sheet's track file '" + track.file + "'";
  // The image is opened as sectors only, never as a sheet again: no loop.
  const char* refused = "";
  const std::filesystem::path image = track_path(sheet.parent_path(), track.file, &refused);
  if (image.empty()) {
    *why = named + " is refused: " + refused;
    return source_outcome::not_disc;
  }
  std::error_code ec;
  if (!std::filesystem::exists(image, ec)) {
    *why = named + " is missing";
    return source_outcome::not_disc;
  }
  if (!open_sectors(image, disc)) {
    *why = named + " cannot be opened as a file";
    return source_outcome::not_disc;
  }
  if (find_layout(*disc->sectors, track.start, track.sector_size, &disc->root))
    return source_outcome::opened;
  *why = named + " holds no ISO 9660 volume where the sheet says";
  return source_outcome::not_disc;
}

// The data track of the CHD file at path, presented as its stored sectors.
source_outcome open_chd_track(const std::filesystem::path& path, disc_image* disc,
                              std::string* why) {
#ifdef TESK_CHD
  bool damaged = false;
  std::unique_ptr<chd_image> image = open_chd(path, why, &damaged);
  if (image == nullptr) return damaged ? source_outcome::unreadable : source_outcome::not_disc;
  chd_image& track = *image;
  disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(image)));
  if (disc->sectors == nullptr) {
    *why = "out of memory";
    return source_outcome::unreadable;
  }
  if (find_layout(*disc->sectors, 0, track.sector_size(), &disc->root))
    return source_outcome::opened;
  // A hunk that the volume descriptor lies in and that cannot be decoded.
  if (*track.fault() != '\0') {
    *why = track.fault();
    return source_outcome::unreadable;
  }
  *why = "CHD data track holds no ISO 9660 volume";
  return source_outcome::not_disc;
#else
  (void)path;
  (void)disc;
  *why = "CHD support is not built in";
  return source_outcome::not_disc;
#endif
}

}  // namespace

source_outcome open_disc(const std::filesystem::path& path, disc_image* disc, std::string* why) {
  std::string reason;
  const source_outcome outcome = [&] {
    if (!open_sectors(path, disc)) {
      reason = "cannot be opened as a file";
      return source_outcome::not_disc;
    }
    uint8_t tag[sizeof kChdTag];
    if (disc->sectors->read_bytes(0, tag, sizeof tag) && chd_has_tag(tag, sizeof tag))
      return open_chd_track(path, disc, &reason);
    switch (open_image_format(path, disc, &reason)) {
      case probe::found:
        return source_outcome::opened;
      case probe::refused:
        return source_outcome::not_disc;
      case probe::damaged:
        return source_outcome::unreadable;
      case probe::other:
        break;
    }
    if (find_layout(*disc->sectors, 0, kSectorData, &disc->root)) return source_outcome::opened;
    if (find_layout(*disc->sectors, 0, kRawSector, &disc->root)) return source_outcome::opened;
    const source_outcome sheet = open_cue_track(path, disc, &reason);
    if (sheet == source_outcome::not_disc && reason.empty())
      reason = "not a disc image: no ISO 9660 volume, raw data track or readable cue sheet";
    return sheet;
  }();
  if (why != nullptr) *why = reason;
  return outcome;
}

const char* disc_image_kinds() {
#ifdef TESK_CHD
  static const std::string kinds =
      std::string("ISO, BIN, CUE, MDS/MDF, CCD/IMG, NRG, CDI, ECM, CHD (") + chd_codec_names() +
      ")";
  return kinds.c_str();
#else
  return "ISO, BIN, CUE, MDS/MDF, CCD/IMG, NRG, CDI, ECM (no CHD)";
#endif
}
