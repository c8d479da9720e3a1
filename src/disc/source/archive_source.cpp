/*
 * Opens a disc kept inside an archive as a source of game files. open_archive_source has the
 * archive opened and wraps what comes back: a folder becomes an archive_folder_source, whose
 * lookups hand out files held whole in memory, while a disc image goes to image_source. Outcome,
 * reason and facts gather in locals and reach the caller's pointers only at the end.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "disc/containers/archive.h"
#include "disc/source/disc_source.h"
#include "disc/source/image_file.h"

namespace {

// A game file read whole from an archive: its bytes are given once made.
class held_game_file final : public game_file {
public:
  bool read_at(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    // Clamping the offset keeps the subtraction below from wrapping: with 100 bytes held, offset
    // 150 gives 0 bytes and offset 90 with length 20 gives 10.
    const uint64_t from = std::min<uint64_t>(offset, data.size());
    *got = static_cast<size_t>(std::min<uint64_t>(length, data.size() - from));
    // An empty vector's data() may be null, which memcpy must not be given even for no bytes.
    if (*got != 0) std::memcpy(buffer, data.data() + from, *got);
    return true;
  }
  const reason& why() const override { return why_; }

  std::vector<uint8_t> data;

private:
  reason why_;
};

class archive_folder_source final : public disc_source {
public:
  explicit archive_folder_source(std::unique_ptr<archive_folder> folder)
      : folder_(std::move(folder)) {}

  game_file_lookup find(const char* name) override {
    game_file_lookup lookup;
    std::vector<uint8_t> data;
    lookup.outcome = folder_->find(name, &data, &lookup.why);
    if (lookup.outcome != lookup_outcome::found) return lookup;
    std::unique_ptr<held_game_file> file(new (std::nothrow) held_game_file());
    if (file != nullptr) file->data = std::move(data);
    // A null file, when the allocation failed, becomes an unreadable lookup here.
    return found_game_file(std::move(file));
  }

  void gather(std::span<const char* const> names) override { folder_->gather(names); }

private:
  std::unique_ptr<archive_folder> folder_;
};

}  // namespace

source_outcome open_archive_source(const std::filesystem::path& path, const std::string* entry,
                                   std::unique_ptr<disc_source>* source, reason* why,
                                   source_facts* facts, const archive_listing* listing) {
  reason found;
  archive_opened opened;
  source_facts found_facts;
  source->reset();
  found_facts.container = archive_file_kind(path);
  source_outcome outcome = open_archive_disc(path, entry, &opened, &found, listing);
  found_facts.container_entry = entry != nullptr ? *entry : opened.entry;
  if (outcome == source_outcome::opened) {
    if (opened.folder != nullptr) {
      found_facts.kind = "folder";
      source->reset(new (std::nothrow) archive_folder_source(std::move(opened.folder)));
    } else {
      found_facts.kind = opened.disc.kind;
      // Must come before the move below, as it reads the volume through the disc's sectors.
      note_track(opened.disc, &found_facts);
      *source = image_source(std::move(opened.disc));
    }
    // Either branch leaves null when memory runs out, so opened always comes with a source.
    if (*source == nullptr) {
      outcome = source_outcome::unreadable;
      found = reason_id::out_of_memory;
    }
  }
  if (why != nullptr) *why = std::move(found);
  if (facts != nullptr) *facts = std::move(found_facts);
  return outcome;
}
