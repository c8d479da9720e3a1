#include "disc/source/disc_source.h"

#include <new>
#include <system_error>

#include "disc/containers/archive.h"
#include "disc/formats/image_open.h"
#include "disc/fs/names.h"
#include "disc/source/image_file.h"
#include "platform/host_file.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace {

// A game file in a folder.
class folder_game_file final : public game_file {
public:
  explicit folder_game_file(std::unique_ptr<host_file> file) : file_(std::move(file)) {}

  bool read_at(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    return file_->read_at(offset, buffer, length, got);
  }
  const reason& why() const override {
    static const reason kUnreadable(reason_id::file_unreadable);
    return kUnreadable;
  }

private:
  std::unique_ptr<host_file> file_;
};

std::unique_ptr<game_file> open_host_game_file(const fs::path& path) {
  std::unique_ptr<host_file> file = host_file::open(path);
  if (file == nullptr) return nullptr;
  return std::unique_ptr<game_file>(new (std::nothrow) folder_game_file(std::move(file)));
}

game_file_lookup unreadable(reason damage) {
  game_file_lookup lookup;
  lookup.outcome = lookup_outcome::unreadable;
  lookup.why = std::move(damage);
  return lookup;
}

class folder_source final : public disc_source {
public:
  explicit folder_source(fs::path dir) : dir_(std::move(dir)) {}

  // The exact name first, then the entry that name_choice takes among the
  // others that are no folders.
  game_file_lookup find(const char* name) override {
    if (auto exact = open_host_game_file(dir_ / platform_path(name)))
      return found_game_file(std::move(exact));
    bool failed = false;
    const fs::path chosen = choose_in_directory(dir_, name, &failed);
    if (failed) return unreadable(reason_id::folder_unreadable);
    if (chosen.empty()) return game_file_lookup{};
    if (auto file = open_host_game_file(chosen)) return found_game_file(std::move(file));
    // Something else of that name (a pipe, a device) is no game file; a
    // regular file that does not open may not be read, or cannot be.
    std::error_code ec;
    if (!fs::is_regular_file(chosen, ec)) return game_file_lookup{};
    return unreadable(reason_id::file_unopenable);
  }

private:
  fs::path dir_;
};

// The host's own drive (Windows' Q:\): each file opened by its path, the file
// system doing its own name lookup; a file that does not open is absent.
class host_drive final : public disc_source {
public:
  explicit host_drive(fs::path root) : root_(std::move(root)) {}

  game_file_lookup find(const char* name) override {
    if (auto file = open_host_game_file(root_ / platform_path(name)))
      return found_game_file(std::move(file));
    return game_file_lookup{};
  }

private:
  fs::path root_;
};

class damaged final : public disc_source {
public:
  explicit damaged(reason damage) : damage_(std::move(damage)) {}

  game_file_lookup find(const char*) override { return unreadable(damage_); }

private:
  reason damage_;
};

}  // namespace

void note_track(disc_image& disc, source_facts* facts) {
  const sector_layout& layout = disc.sectors->layout();
  facts->sector_size = layout.size;
  facts->mode = layout.data_offset == 16 ? 1 : layout.data_offset == 24 ? 2 : 0;
  // The volume identifier: 32 characters at byte 40 of the primary volume descriptor.
  constexpr uint64_t kDescriptorSector = 16;
  char volume[32];
  if (!disc.sectors->read_data(kDescriptorSector, 40, volume, sizeof volume)) return;
  size_t length = sizeof volume;
  while (length > 0 && (volume[length - 1] == ' ' || volume[length - 1] == '\0')) --length;
  facts->has_volume = true;
  facts->volume.assign(volume, length);
}

source_kind kind_of_source(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return source_kind::folder;
  if (fs::is_regular_file(status)) return source_kind::image;
  return source_kind::missing;
}

source_outcome open_source(const fs::path& path, std::unique_ptr<disc_source>* source, reason* why,
                           source_facts* facts) {
  source_facts found_facts;
  reason found;
  source_outcome outcome = source_outcome::not_disc;
  // Paths, names and descriptors take allocations: running out of memory
  // anywhere leaves the source unreadable.
  try {
    const source_kind kind = kind_of_source(path);
    if (kind == source_kind::folder) {
      source->reset(new folder_source(path));
      outcome = source_outcome::opened;
      found_facts.kind = "folder";
    } else if (kind == source_kind::image && is_archive_file(path)) {
      outcome = open_archive_source(path, nullptr, source, &found, &found_facts);
    } else if (kind == source_kind::image) {
      disc_image disc;
      outcome = open_disc(path, &disc, &found);
      found_facts.kind = disc.kind;
      if (outcome == source_outcome::opened) {
        note_track(disc, &found_facts);
        *source = image_source(std::move(disc));
        if (*source == nullptr) throw std::bad_alloc();  // told as any other shortage
      }
    }
  } catch (const std::bad_alloc&) {
    source->reset();
    outcome = source_outcome::unreadable;
    found = reason_id::out_of_memory;
  }
  if (why != nullptr) *why = std::move(found);
  if (facts != nullptr) *facts = std::move(found_facts);
  return outcome;
}

std::unique_ptr<disc_source> host_drive_source(const fs::path& root) {
  return std::unique_ptr<disc_source>(new (std::nothrow) host_drive(root));
}

std::unique_ptr<disc_source> damaged_source(reason damage) {
  return std::unique_ptr<disc_source>(new (std::nothrow) damaged(std::move(damage)));
}
