/*
 * Opens one disc out of an archive as a folder of game files, a disc image member or the track of
 * a cue sheet. The table of discs is read from the archive or copied from a listing, one entry is
 * picked, and its kind decides how it is opened. Failures travel up as an outcome with a reason
 * beside it.
 */
#include <new>

#include "disc/containers/archive_folder.h"
#include "disc/containers/archive_member_bytes.h"
#include "disc/containers/archive_table.h"
#include "disc/formats/cue_image.h"
#include "disc/formats/image_open.h"

namespace fs = std::filesystem;

namespace {

// The disc of the table that entry names (null: its one disc), or nullptr
// with *why set.
const archive_table_disc* pick(const archive_table& table, const std::string* entry, reason* why) {
  if (entry == nullptr) {
    if (table.discs.size() == 1) return &table.discs[0];
    *why = reason_id::archive_several_discs;
    return nullptr;
  }
  for (const archive_table_disc& d : table.discs) {
    if (d.disc.entry == *entry) return &d;
  }
  *why = reason(reason_id::archive_no_such_disc, *entry);
  return nullptr;
}

// The member's bytes read forward from the archive at path.
source_outcome member_bytes(const fs::path& path, const archive_table& table, size_t index,
                            std::unique_ptr<image_bytes>* bytes, reason* why) {
  archive_member member;
  std::unique_ptr<archive_reader> reader = reader_at_member(path, index, &member, why);
  if (reader == nullptr) return source_outcome::unreadable;
  // The archive is opened anew here, so the index from the table could land on a different member
  // if the file has changed since; the name check stops that.
  if (member.name != table.members[index].name) {
    *why = reason(reason_id::archive_no_such_disc, table.members[index].name);
    return source_outcome::unreadable;
  }
  *bytes = member_image_bytes(path, index, std::move(reader), member);
  if (*bytes != nullptr) return source_outcome::opened;
  *why = reason_id::out_of_memory;
  return source_outcome::unreadable;
}

source_outcome open_picked(const fs::path& path, archive_table& table, const archive_table_disc& d,
                           archive_opened* opened, reason* why) {
  // A cue sheet that could not be resolved stays in the table with its reason, and its member is
  // then the sheet itself, so this must return before any bytes are opened.
  if (!d.refused.empty()) {
    *why = d.refused;
    return source_outcome::not_disc;
  }
  if (d.kind == archive_disc_kind::folder) {
    // Only table.members is moved from; d lives in table.discs, so its entry stays readable here
    // and in the caller.
    opened->folder = open_archive_folder(path, std::move(table.members), d.disc.entry);
    if (opened->folder != nullptr) return source_outcome::opened;
    *why = reason_id::out_of_memory;
    return source_outcome::unreadable;
  }
  std::unique_ptr<image_bytes> bytes;
  source_outcome outcome = member_bytes(path, table, d.member, &bytes, why);
  if (outcome != source_outcome::opened) return outcome;
  disc_image& disc = opened->disc;
  if (d.kind == archive_disc_kind::image) {
    outcome = open_disc(std::move(bytes), &disc, why);
  } else {
    disc.sectors.reset(new (std::nothrow) disc_sectors(std::move(bytes)));
    if (disc.sectors == nullptr) {
      *why = reason_id::out_of_memory;
      return source_outcome::unreadable;
    }
    const probe kind = settle_cue_track(&disc, d.track, why);
    outcome = kind == probe::found     ? source_outcome::opened
              : kind == probe::damaged ? source_outcome::unreadable
                                       : source_outcome::not_disc;
  }
  return outcome;
}

}  // namespace

source_outcome open_archive_disc(const fs::path& path, const std::string* entry,
                                 archive_opened* opened, reason* why,
                                 const archive_listing* listing) {
  // The helpers write their reason without a null check, while why may be null here.
  reason found;
  *opened = archive_opened{};
  archive_table table;
  source_outcome outcome = source_outcome::opened;
  if (listing == nullptr) outcome = read_archive_table(path, &table, &found);
  if (outcome == source_outcome::opened) {
    try {
      // Copied because the listing is const and open_picked may move the members out; the copy can
      // throw, so it sits inside the try.
      if (listing != nullptr) table = listing->table;
      const archive_table_disc* d = pick(table, entry, &found);
      outcome =
          d == nullptr ? source_outcome::not_disc : open_picked(path, table, *d, opened, &found);
      // Set even when open_picked fails, so that a caller who passed no entry still learns which
      // disc was tried.
      if (d != nullptr) opened->entry = d->disc.entry;
    } catch (const std::bad_alloc&) {
      *opened = archive_opened{};
      found = reason_id::out_of_memory;
      outcome = source_outcome::unreadable;
    }
  }
  if (why != nullptr) *why = std::move(found);
  return outcome;
}
