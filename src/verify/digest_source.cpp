// Reading a source whole, track by track: which tracks it has and where each
// one's bytes lie, for every kind of source.
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "common/ascii.h"
#include "disc/containers/archive.h"
#include "disc/filters/chd/chd_header.h"
#include "disc/filters/ecm/ecm.h"
#include "disc/formats/beside.h"
#include "disc/formats/ccd.h"
#include "disc/formats/cdi.h"
#include "disc/formats/cue.h"
#include "disc/formats/cue_image.h"
#include "disc/formats/image_open.h"
#include "disc/formats/mds.h"
#include "disc/formats/nrg.h"
#include "disc/source/disc_source.h"
#include "platform/path_text.h"
#include "verify/source_tracks.h"
#include "verify/stream_hasher.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kMaxWorkers = 16;

source_outcome refuse(source_digests* out, source_outcome outcome, reason why) {
  out->outcome = outcome;
  out->why = std::move(why);
  return outcome;
}

// Every track of a cue sheet. A track's file holds its bytes from its INDEX
// 00 when the sheet gives one (its pregap is stored), else from its INDEX 01,
// up to where the next track's do begin, or its file's end: so a sheet of one
// file per track gives each file whole, and one of a single file gives it cut
// at the tracks. A pregap left at the end of the file before (its FILE line
// between INDEX 00 and INDEX 01) is taken from there, as the track's own.
// A PREGAP line's silence is in no file and in no track.
source_outcome digest_cue(const fs::path& path, image_bytes& sheet, track_run& run) {
  source_digests* out = run.out;
  std::string text(static_cast<size_t>(sheet.size()), '\0');
  if (sheet.size() > kMaxCueSheet || !sheet.read(0, text.data(), text.size()))
    return refuse(out, source_outcome::not_disc, reason_id::not_a_disc_image);
  cue_layout layout;
  if (!parse_cue_layout(platform_file_text(std::string(text)), &layout))
    return refuse(out, source_outcome::not_disc, reason_id::not_a_disc_image);
  out->kind = "cue";
  out->has_cue_sheet = true;
  {
    stream_hasher hasher(nullptr);
    hasher.hand(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    hasher.finish(&out->cue_sheet);
  }
  // The files, opened; a missing one is a carried failure and holds nothing.
  std::vector<std::unique_ptr<image_bytes>> files(layout.files.size());
  std::vector<uint64_t> sizes(layout.files.size(), 0);
  std::vector<bool> short_noted(layout.files.size(), false);
  for (size_t i = 0; i < files.size(); ++i) {
    reason_id refused = reason_id::none;
    const fs::path file = cue_track_path(path.parent_path(), layout.files[i], &refused);
    if (file.empty())
      return refuse(out, source_outcome::not_disc,
                    reason(reason_id::cue_track_refused, layout.files[i]).because(refused));
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      out->carried_failures.emplace_back(reason_id::cue_track_missing, layout.files[i]);
      continue;
    }
    files[i] = open_host_image_bytes(file);
    if (files[i] == nullptr)
      return refuse(out, source_outcome::not_disc,
                    reason(reason_id::cue_track_not_a_file, layout.files[i]));
    sizes[i] = files[i]->size();
  }
  const auto note_short = [&](size_t file) {
    if (files[file] == nullptr || short_noted[file]) return;
    short_noted[file] = true;
    out->carried_failures.emplace_back(reason_id::cue_track_short, layout.files[file]);
  };
  struct place {
    size_t file;
    uint64_t byte;
  };
  const auto start_of = [&](const cue_track& t) {
    return t.has_index0 ? place{t.index0_file, t.index0 * t.sector_size}
                        : place{t.file, t.index1 * t.sector_size};
  };
  std::vector<planned_track> plan;
  for (size_t i = 0; i < layout.tracks.size(); ++i) {
    const cue_track& t = layout.tracks[i];
    place from = start_of(t);
    const place to = i + 1 < layout.tracks.size() ? start_of(layout.tracks[i + 1])
                                                  : place{files.size() - 1, UINT64_MAX};
    std::vector<byte_span> spans;
    uint64_t length = 0;
    for (size_t f = from.file; f <= to.file && f < files.size(); ++f) {
      const uint64_t begin = f == from.file ? from.byte : 0;
      uint64_t end = f == to.file ? to.byte : sizes[f];
      if (end == UINT64_MAX) end = sizes[f];
      if (begin > sizes[f] || end > sizes[f]) note_short(f);
      const uint64_t b = std::min(begin, sizes[f]), e = std::min(end, sizes[f]);
      if (files[f] != nullptr && e > b) spans.push_back({files[f].get(), b, e - b});
      if (e > b) length += e - b;
      if (f == to.file && i + 1 == layout.tracks.size() && length % t.sector_size != 0)
        note_short(f);
    }
    planned_track p;
    p.track.number = t.number;
    p.track.audio = t.audio;
    p.track.sector_size = t.sector_size;
    p.track.mode = t.sector_size == 2352 ? t.mode : 0;
    p.feed = span_feed(std::move(spans));
    plan.push_back(std::move(p));
  }
  return digest_plan(plan, run);
}

// The data track of an image opened as a disc: the one track of an ISO
// image or a raw one, or the data track a format located.
source_outcome digest_data_track(disc_image& disc, track_run& run) {
  disc_sectors& sectors = *disc.sectors;
  const sector_layout& layout = sectors.layout();
  const uint64_t file = sectors.file_size();
  const uint32_t stride = layout.size;
  uint64_t count = layout.count;
  if (count == 0 && file > layout.start) count = (file - layout.start) / stride;
  planned_track p;
  p.track.number = 1;
  p.track.sector_size = stride == kSectorData || stride == kMode2Stored ? stride : kRawSector;
  p.track.mode = stride == kSectorData ? 0 : layout.data_offset == 16 ? 1 : 2;
  p.feed = sector_feed(sectors.bytes(), layout.start, stride, p.track.sector_size, count);
  if (p.feed == nullptr)
    return refuse(run.out, source_outcome::not_disc, reason_id::sector_size_unknown);
  std::vector<planned_track> plan;
  plan.push_back(std::move(p));
  return digest_plan(plan, run);
}

// The mode of a data track's raw sectors, from the sector in its middle (its
// start may be a pregap of empty sectors); 0 for cooked ones.
uint32_t raw_mode(image_bytes& bytes, const track_place& place, uint64_t count) {
  if (place.stride < kRawSector) return place.stride == kMode2Stored ? 2 : 0;
  uint8_t head[16];
  const uint64_t at = place.start + count / 2 * place.stride;
  if (!bytes.read(at, head, sizeof head)) return 1;
  return head[15] == 2 ? 2 : 1;
}

// The tracks a descriptor (or an image with its own track list) lays out,
// each read from the file that holds it as raw sectors without subcode.
source_outcome digest_listed(const std::vector<listed_track>& listed, const fs::path& examined,
                             track_run& run) {
  std::vector<std::pair<fs::path, std::unique_ptr<image_bytes>>> files;
  const auto bytes_of = [&](const fs::path& file) -> image_bytes* {
    const fs::path& named = file.empty() ? examined : file;
    for (auto& [path, bytes] : files)
      if (path == named) return bytes.get();
    files.emplace_back(named, open_host_image_bytes(named));
    return files.back().second.get();
  };
  std::vector<planned_track> plan;
  for (const listed_track& t : listed) {
    image_bytes* bytes = bytes_of(t.place.file);
    if (bytes == nullptr)
      return refuse(run.out, source_outcome::unreadable, reason_id::data_file_unopenable);
    const uint32_t stride = t.place.stride;
    uint64_t count = t.place.count;
    const uint64_t stored = bytes->size() > t.place.start ? bytes->size() - t.place.start : 0;
    if (count == 0 || count * stride > stored) {
      if (count != 0) run.out->carried_failures.emplace_back(reason_id::data_file_short);
      count = stored / stride;
    }
    planned_track p;
    p.track.number = t.number;
    p.track.audio = t.audio;
    p.track.sector_size = stride == kSectorData || stride == kMode2Stored ? stride : kRawSector;
    p.track.mode = t.audio ? 0 : raw_mode(*bytes, t.place, count);
    if (p.track.sector_size == kSectorData) p.track.mode = 0;
    p.feed = sector_feed(*bytes, t.place.start, stride, p.track.sector_size, count);
    if (p.feed == nullptr)
      return refuse(run.out, source_outcome::not_disc, reason_id::sector_size_unknown);
    plan.push_back(std::move(p));
  }
  return digest_plan(plan, run);
}

// The descriptor of an image whose descriptor lists its tracks: the file
// itself, or the one beside the data file given in its place.
source_outcome digest_described(const fs::path& path, const char* extension,
                                probe (*list)(image_bytes&, const fs::path&,
                                              std::vector<listed_track>*, reason*),
                                track_run& run) {
  fs::path descriptor = path;
  if (!ascii_equal_folded(platform_path_text(path.extension()), extension))
    descriptor = sibling_with_extension(path, extension);
  std::unique_ptr<image_bytes> bytes = open_host_image_bytes(descriptor);
  std::vector<listed_track> listed;
  reason why;
  if (bytes == nullptr || list(*bytes, descriptor, &listed, &why) != probe::found)
    return refuse(run.out, source_outcome::unreadable,
                  why.empty() ? reason(reason_id::file_unreadable) : why);
  return digest_listed(listed, descriptor, run);
}

// An image that lists its own tracks (Nero, DiscJuggler).
source_outcome digest_self_listed(const fs::path& path,
                                  probe (*list)(image_bytes&, std::vector<listed_track>*, reason*),
                                  track_run& run) {
  std::unique_ptr<image_bytes> bytes = open_host_image_bytes(path);
  std::vector<listed_track> listed;
  reason why;
  if (bytes == nullptr || list(*bytes, &listed, &why) != probe::found)
    return refuse(run.out, source_outcome::unreadable,
                  why.empty() ? reason(reason_id::file_unreadable) : why);
  return digest_listed(listed, path, run);
}

// An ECM file: its stream decoded, its checksum checked on the way; the
// stream then read as the image it is.
source_outcome digest_ecm(const fs::path& path, track_run& run) {
  reason why;
  std::unique_ptr<image_bytes> stream = open_ecm(open_host_image_bytes(path), true, &why);
  if (stream == nullptr && why.id == reason_id::ecm_checksum) {
    run.out->carried_failures.push_back(why);
    stream = open_ecm(open_host_image_bytes(path), false, &why);
  }
  if (stream == nullptr) return refuse(run.out, source_outcome::unreadable, why);
  disc_image disc;
  const source_outcome opened = open_disc(std::move(stream), &disc, &why);
  if (opened != source_outcome::opened) return refuse(run.out, opened, why);
  return digest_data_track(disc, run);
}

source_outcome digest_archive(const fs::path& path, const std::string* entry, track_run& run) {
  archive_opened opened;
  reason why;
  const source_outcome outcome = open_archive_disc(path, entry, &opened, &why);
  if (outcome != source_outcome::opened) return refuse(run.out, outcome, why);
  run.out->kind = opened.disc.kind;
  if (opened.folder != nullptr || opened.disc.sectors == nullptr)
    return refuse(run.out, source_outcome::not_disc, reason_id::not_a_disc_image);
  // The archive gives a CHD's data track as stored, not its track list: its
  // tracks cannot be rebuilt, nor its own checks made.
  if (opened.disc.kind != nullptr && std::string_view(opened.disc.kind) == "chd")
    return refuse(run.out, source_outcome::unreadable, reason_id::archive_chd_tracks);
  return digest_data_track(opened.disc, run);
}

source_outcome digest_file(const fs::path& path, track_run& run) {
  std::unique_ptr<image_bytes> file = open_host_image_bytes(path);
  if (file == nullptr)
    return refuse(run.out, source_outcome::not_disc, reason_id::not_openable_as_file);
  uint8_t head[16] = {};
  if (!file->read(0, head, std::min<uint64_t>(sizeof head, file->size())))
    return refuse(run.out, source_outcome::unreadable, reason_id::file_unreadable);
  if (chd_has_tag(head, sizeof head)) {
    run.out->kind = "chd";
    return digest_chd(std::move(file), run);
  }
  if (file->size() >= sizeof kEcmMagic && std::equal(kEcmMagic, kEcmMagic + 4, head)) {
    run.out->kind = "ecm";
    return digest_ecm(path, run);
  }
  disc_image disc;
  reason why;
  const source_outcome opened = open_disc(path, &disc, &why);
  run.out->kind = disc.kind;
  const std::string_view kind = disc.kind != nullptr ? disc.kind : "";
  // A cue sheet, or a text that is none of the formats and may be a sheet
  // of audio tracks alone (which the image opener, looking for a data
  // track, does not take).
  if (kind == "cue" || (kind.empty() && file->size() <= kMaxCueSheet)) {
    const source_outcome sheet = digest_cue(path, *file, run);
    if (kind == "cue" || run.out->has_cue_sheet) return sheet;
  }
  if (opened != source_outcome::opened) return refuse(run.out, opened, why);
  if (kind == "ccd") return digest_described(path, ".ccd", ccd_tracks, run);
  if (kind == "mds") return digest_described(path, ".mds", mds_tracks, run);
  if (kind == "nrg") return digest_self_listed(path, nrg_tracks, run);
  if (kind == "cdi") return digest_self_listed(path, cdi_tracks, run);
  return digest_data_track(disc, run);
}

}  // namespace

bool track_digests_built() {
#ifdef TESK_NETTLE
  return true;
#else
  return false;
#endif
}

source_outcome digest_plan(std::vector<planned_track>& plan, track_run& run) {
  source_digests* out = run.out;
  const read_steps steps{0, static_cast<uint32_t>(plan.size())};
  for (size_t i = 0; i < plan.size(); ++i) {
    track_digest& track = plan[i].track;
    reason why;
    read_steps at = steps;
    at.track = static_cast<uint32_t>(i + 1);
    const bool whole = digest_track(*plan[i].feed, &run.crew, at, run.sector, &track, out, &why);
    if (track.sector_size != 0) run.sector += track.digest.size / track.sector_size;
    out->tracks.push_back(track);
    if (!whole) return refuse(out, source_outcome::unreadable, why);
  }
  out->outcome = source_outcome::opened;
  return out->outcome;
}

source_outcome digest_source(const std::filesystem::path& path, const std::string* entry,
                             source_digests* out, work_crew& crew) {
  *out = source_digests{};
  if (!track_digests_built())
    return refuse(out, source_outcome::unreadable, reason_id::digests_not_built);
  try {
    track_run run{crew, out};
    // A folder of game files is no dump of tracks.
    if (kind_of_source(path) == source_kind::folder) {
      out->kind = "folder";
      return refuse(out, source_outcome::not_disc, reason_id::folder_has_no_tracks);
    }
    if (is_archive_file(path)) return digest_archive(path, entry, run);
    return digest_file(path, run);
  } catch (const std::bad_alloc&) {
    return refuse(out, source_outcome::unreadable, reason_id::out_of_memory);
  }
}

source_outcome digest_source(const std::filesystem::path& path, const std::string* entry,
                             source_digests* out) {
  work_crew crew(work_crew::spare_processors(kMaxWorkers));
  return digest_source(path, entry, out, crew);
}
