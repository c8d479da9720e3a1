#include "disc/image_file.h"

#include <algorithm>
#include <exception>
#include <new>

#include "disc/image_open.h"
#include "disc/iso.h"

namespace {

// A game file: one extent of the image's data track.
class image_game_file final : public game_file {
public:
  image_game_file(std::unique_ptr<disc_sectors> sectors, const iso_extent& extent)
      : sectors_(std::move(sectors)), extent_(extent) {}

  bool read_at(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    *got = 0;
    if (offset >= extent_.size) return true;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(length, extent_.size - offset));
    // An extent that the image does not hold whole is a read error, not a short file.
    if (!sectors_->read_data(extent_.lba, offset, buffer, count)) return false;
    *got = count;
    return true;
  }

private:
  std::unique_ptr<disc_sectors> sectors_;
  iso_extent extent_;
};

}  // namespace

std::unique_ptr<game_file> open_image_game_file(const std::filesystem::path& image_path,
                                                const char* name) {
  if (name == nullptr) return nullptr;
  // Paths and the cue sheet's text take small allocations; running out of
  // memory there makes the image as unreadable as a broken one.
  try {
    disc_image disc;
    if (!open_disc(image_path, &disc)) return nullptr;
    iso_extent extent;
    if (!iso_find(*disc.sectors, disc.root, name, &extent)) return nullptr;
    return std::unique_ptr<game_file>(new (std::nothrow)
                                          image_game_file(std::move(disc.sectors), extent));
  } catch (const std::exception&) {
    return nullptr;
  }
}
