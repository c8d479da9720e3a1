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
  reason ignored;
  return settle_track(sectors, {{}, start, sector_size}, root, &ignored) == probe::found;
}

// The file at path as the sectors of disc. Not a disc when it cannot be
// opened as a file; unreadable when memory runs out.
source_outcome open_sectors(const std::filesystem::path& path, disc_image* disc, reason* why) {
  std::unique_ptr<image_bytes> bytes = open_host_bytes(path);
  if (bytes == nullptr) {
    *why = reason_id::not_openable_as_file;
    return source_outcome::not_disc;
  }
  disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(bytes)));
  if (disc->sectors != nullptr) return source_outcome::opened;
  *why = reason_id::out_of_memory;
  return source_outcome::unreadable;
}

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

// The data track of the image that the cue sheet in sectors names, resolved
// relative to the sheet's folder. Not a disc when the text is no cue sheet or
// its track file cannot be taken; *why then names the file and says why.
source_outcome open_cue_track(const std::filesystem::path& sheet, disc_image* disc, reason* why) {
  disc_sectors& text_file = *disc->sectors;
  if (text_file.file_size() > kMaxCueSheet) return source_outcome::not_disc;
  std::string text(static_cast<size_t>(text_file.file_size()), '\0');
  if (!text_file.read_bytes(0, text.data(), text.size())) return source_outcome::not_disc;
  text = platform_file_text(std::move(text));
  cue_data_track track;
  if (!parse_cue_sheet(text, &track)) return source_outcome::not_disc;
  // The track file's name is put in the reason as the sheet gives it.
  const auto refuse = [why, &track](reason_id what, reason_id cause = reason_id::none) {
    *why = reason(what, std::move(track.file)).because(cause);
    return source_outcome::not_disc;
  };
  // The image is opened as sectors only, never as a sheet again: no loop.
  reason_id refused = reason_id::none;
  const std::filesystem::path image = track_path(sheet.parent_path(), track.file, &refused);
  if (image.empty()) return refuse(reason_id::cue_track_refused, refused);
  std::error_code ec;
  if (!std::filesystem::exists(image, ec)) return refuse(reason_id::cue_track_missing);
  const source_outcome opened = open_sectors(image, disc, why);
  if (opened == source_outcome::unreadable) return opened;
  if (opened != source_outcome::opened) return refuse(reason_id::cue_track_not_a_file);
  if (find_layout(*disc->sectors, track.start, track.sector_size, &disc->root))
    return source_outcome::opened;
  return refuse(reason_id::cue_track_no_volume);
}

// The data track of the CHD file at path, presented as its stored sectors.
source_outcome open_chd_track(const std::filesystem::path& path, disc_image* disc, reason* why) {
#ifdef TESK_CHD
  std::unique_ptr<chd_image> image;
  const source_outcome opened = open_chd(path, &image, why);
  if (opened != source_outcome::opened) return opened;
  chd_image& track = *image;
  disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(image)));
  if (disc->sectors == nullptr) {
    *why = reason_id::out_of_memory;
    return source_outcome::unreadable;
  }
  if (find_layout(*disc->sectors, 0, track.sector_size(), &disc->root))
    return source_outcome::opened;
  // A hunk that the volume descriptor lies in and that cannot be decoded.
  if (!track.why().empty()) {
    *why = track.why();
    return source_outcome::unreadable;
  }
  *why = reason_id::chd_no_volume;
  return source_outcome::not_disc;
#else
  (void)path;
  (void)disc;
  *why = reason_id::chd_not_built_in;
  return source_outcome::not_disc;
#endif
}

}  // namespace

source_outcome open_disc(const std::filesystem::path& path, disc_image* disc, reason* why) {
  reason found;
  const source_outcome outcome = [&] {
    const source_outcome opened = open_sectors(path, disc, &found);
    if (opened != source_outcome::opened) return opened;
    uint8_t tag[sizeof kChdTag];
    if (disc->sectors->read_bytes(0, tag, sizeof tag) && chd_has_tag(tag, sizeof tag))
      return open_chd_track(path, disc, &found);
    switch (open_image_format(path, disc, &found)) {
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
    const source_outcome sheet = open_cue_track(path, disc, &found);
    if (sheet == source_outcome::not_disc && found.empty()) found = reason_id::not_a_disc_image;
    return sheet;
  }();
  if (why != nullptr) *why = std::move(found);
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
