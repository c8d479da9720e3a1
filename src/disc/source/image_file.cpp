/*
 * Serves game files out of a disc image. A lookup walks the ISO directory from the root extent,
 * confirms that the image holds the file's sectors, and hands back a reader limited to that
 * extent. Source and readers share ownership of the sectors, so a reader stays usable after its
 * source is gone. Gathering ahead is optional: without it, reads fetch what they need.
 */
#include "disc/source/image_file.h"

#include <algorithm>
#include <new>
#include <vector>

#include "disc/fs/iso.h"

namespace {

// A game file: one extent of the image's data track.
class image_game_file final : public game_file {
public:
  image_game_file(std::shared_ptr<disc_sectors> sectors, const iso_extent& extent)
      : sectors_(std::move(sectors)), extent_(extent) {}

  bool read_at(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    *got = 0;
    // Reading at or past the end succeeds with *got at 0, which tells end of file from failure and
    // keeps the subtraction below from wrapping.
    if (offset >= extent_.size) return true;
    // For a size of 5000, a read of 2048 at offset 4096 is cut to 904.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(length, extent_.size - offset));
    // An extent that the image does not hold whole is a read error, not a short file.
    if (!sectors_->read_data(extent_.lba, offset, buffer, count)) return false;
    *got = count;
    return true;
  }
  const reason& why() const override { return sectors_->why(); }

private:
  std::shared_ptr<disc_sectors> sectors_;
  iso_extent extent_;
};

class image_disc_source final : public disc_source {
public:
  image_disc_source(std::shared_ptr<disc_sectors> sectors, const iso_extent& root)
      : sectors_(std::move(sectors)), root_(root) {}

  game_file_lookup find(const char* name) override {
    game_file_lookup lookup;
    iso_extent extent;
    lookup.outcome = iso_find(*sectors_, root_, name, &extent);
    // A file that is listed but not wholly held is refused here, before a reader for it exists.
    if (lookup.outcome == lookup_outcome::found && !sectors_->holds(extent.lba, extent.size))
      lookup.outcome = lookup_outcome::unreadable;
    if (lookup.outcome == lookup_outcome::unreadable) {
      lookup.why = sectors_->why();
    } else if (lookup.outcome == lookup_outcome::found) {
      lookup.file.reset(new (std::nothrow) image_game_file(sectors_, extent));
      if (lookup.file == nullptr) {
        lookup.outcome = lookup_outcome::unreadable;
        lookup.why = reason_id::out_of_memory;
      }
    }
    return lookup;
  }
  void gather(std::span<const char* const> names) override {
    const sector_layout& layout = sectors_->layout();
    std::vector<byte_run> runs;
    try {
      for (const char* name : names) {
        iso_extent extent;
        if (iso_find(*sectors_, root_, name, &extent) != lookup_outcome::found) continue;
        // The file's sectors, and one either side of them.
        const uint64_t first = extent.lba > 0 ? extent.lba - 1 : 0;
        // With 2048 data bytes per sector, 5000 bytes take 3 sectors, so 5 are asked for; at lba 0
        // both extra sectors fall after the file.
        const uint64_t count = (uint64_t{extent.size} + kSectorData - 1) / kSectorData + 2;
        runs.push_back(
            {layout.start + first * layout.size, layout.start + (first + count) * layout.size});
      }
    } catch (const std::bad_alloc&) {
      return;  // read as the lookups ask
    }
    if (!runs.empty()) sectors_->bytes().gather(std::move(runs));
  }
  bool take_repair(reason* note) override { return sectors_->take_repair(note); }

private:
  std::shared_ptr<disc_sectors> sectors_;
  iso_extent root_;
};

}  // namespace

std::unique_ptr<disc_source> image_source(disc_image disc) {
  try {
    std::shared_ptr<disc_sectors> sectors(std::move(disc.sectors));
    return std::make_unique<image_disc_source>(std::move(sectors), disc.root);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
