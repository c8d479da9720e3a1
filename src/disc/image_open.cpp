#include "disc/image_open.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "disc/chd_header.h"
#include "disc/cue.h"
#include "disc/image_formats.h"
#include "disc/names.h"
#include "platform/path_text.h"
#ifdef TESK_CHD
#include "disc/chd_codecs.h"
#include "disc/chd_image.h"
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

// The file that a cue sheet in folder names; an empty path when the name is
// refused. '/' and '\' both separate folders, as sheets made on Windows use
// '\'. The tracks lie in the sheet's folder or below it: an absolute name, or
// one with a ".." anywhere (which a linked folder could lead elsewhere), is
// refused. Sheets made on hosts whose file names ignore case often differ in
// case from the files: a file name with no file of its own is looked up in
// its folder as game files are.
std::filesystem::path track_path(const std::filesystem::path& folder, const std::string& name) {
  namespace fs = std::filesystem;
  if (name.empty() || name[0] == '/' || name[0] == '\\') return {};
  fs::path dir = folder;
  std::string_view rest = name;
  size_t cut;
  while ((cut = rest.find_first_of("/\\")) != std::string_view::npos) {
    const std::string_view part = rest.substr(0, cut);
    rest.remove_prefix(cut + 1);
    if (part.empty() || part == ".") continue;
    if (!plain_component(part)) return {};
    dir /= platform_path(part);
  }
  if (rest.empty() || rest == "." || !plain_component(rest)) return {};
  const std::string file(rest);
  const fs::path named = dir / platform_path(file);
  std::error_code ec;
  if (fs::exists(named, ec)) return named;
  const fs::path chosen = choose_in_directory(dir, file);
  return chosen.empty() ? named : chosen;
}

// The data track of the image that the cue sheet in sectors names, resolved
// relative to the sheet's folder.
bool open_cue_track(const std::filesystem::path& sheet, disc_image* disc) {
  disc_sectors& text_file = *disc->sectors;
  if (text_file.file_size() > kMaxCueSheet) return false;
  std::string text(static_cast<size_t>(text_file.file_size()), '\0');
  if (!text_file.read_bytes(0, text.data(), text.size())) return false;
  cue_data_track track;
  if (!parse_cue_sheet(text, &track)) return false;
  // The image is opened as sectors only, never as a sheet again: no loop.
  const std::filesystem::path image = track_path(sheet.parent_path(), track.file);
  if (image.empty() || !open_sectors(image, disc)) return false;
  return find_layout(*disc->sectors, track.start, track.sector_size, &disc->root);
}

// The data track of the CHD file at path, presented as its stored sectors.
bool open_chd_track(const std::filesystem::path& path, disc_image* disc, std::string* why) {
#ifdef TESK_CHD
  std::unique_ptr<chd_image> image = open_chd(path, why);
  if (image == nullptr) return false;
  chd_image& track = *image;
  disc->sectors.reset(new (std::nothrow) disc_sectors(std::move(image)));
  if (disc->sectors == nullptr) {
    *why = "out of memory";
    return false;
  }
  if (find_layout(*disc->sectors, 0, track.sector_size(), &disc->root)) return true;
  *why = *track.fault() != '\0' ? track.fault() : "CHD data track holds no ISO 9660 volume";
  return false;
#else
  (void)path;
  (void)disc;
  *why = "CHD support is not built in";
  return false;
#endif
}

}  // namespace

bool open_disc(const std::filesystem::path& path, disc_image* disc, std::string* why) {
  const auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  if (!open_sectors(path, disc)) return refuse("cannot be opened as a file");
  uint8_t tag[sizeof kChdTag];
  if (disc->sectors->read_bytes(0, tag, sizeof tag) && chd_has_tag(tag, sizeof tag)) {
    std::string reason;
    if (open_chd_track(path, disc, &reason)) return true;
    return refuse(reason.c_str());
  }
  {
    std::string reason;
    const probe kind = open_image_format(path, disc, &reason);
    if (kind == probe::found) return true;
    if (kind == probe::refused) return refuse(reason.c_str());
  }
  if (find_layout(*disc->sectors, 0, kSectorData, &disc->root)) return true;
  if (find_layout(*disc->sectors, 0, kRawSector, &disc->root)) return true;
  if (open_cue_track(path, disc)) return true;
  return refuse("not a disc image: no ISO 9660 volume, raw data track or readable cue sheet");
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
