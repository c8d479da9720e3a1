#include "disc/containers/archive_folder.h"

#include <new>

#include "disc/containers/archive_member_bytes.h"
#include "disc/containers/archive_table.h"
#include "disc/fs/names.h"

namespace fs = std::filesystem;

namespace {

// The whole data of the reader's member, as much as there really is: its
// check (a zip member's CRC) is known before any of it is used.
bool read_whole(archive_reader& reader, std::vector<uint8_t>* data, reason* why) {
  constexpr size_t kStep = 256 * 1024;
  for (;;) {
    const size_t held = data->size();
    data->resize(held + kStep);
    size_t got = 0;
    if (!reader.read(data->data() + held, kStep, &got)) return fail_with(why, reader.why());
    data->resize(held + got);
    if (got == 0) return true;
  }
}

class folder_in_archive final : public archive_folder {
public:
  folder_in_archive(fs::path path, std::vector<archive_member> members, std::string folder)
      : path_(std::move(path)), members_(std::move(members)), folder_(std::move(folder)) {}

  lookup_outcome find(const char* name, std::vector<uint8_t>* data, reason* why) override {
    name_choice choice(name);
    size_t chosen = members_.size();
    for (size_t i = 0; i < members_.size(); ++i) {
      const archive_member& m = members_[i];
      if (!m.file || entry_folder(m.name) != folder_) continue;
      if (choice.consider(entry_leaf(m.name))) chosen = i;
    }
    if (chosen == members_.size()) return lookup_outcome::absent;
    data->clear();
    try {
      archive_member member;
      std::unique_ptr<archive_reader> reader = reader_at_member(path_, chosen, &member, why);
      if (reader == nullptr) return lookup_outcome::unreadable;
      if (member.name != members_[chosen].name) {
        *why = reason(reason_id::archive_no_such_disc, members_[chosen].name);
        return lookup_outcome::unreadable;
      }
      if (read_whole(*reader, data, why)) return lookup_outcome::found;
    } catch (const std::bad_alloc&) {
      *why = reason_id::out_of_memory;
    }
    data->clear();
    return lookup_outcome::unreadable;
  }

private:
  fs::path path_;
  std::vector<archive_member> members_;
  std::string folder_;
};

}  // namespace

std::unique_ptr<archive_folder> open_archive_folder(const fs::path& path,
                                                    std::vector<archive_member> members,
                                                    std::string folder) {
  return std::unique_ptr<archive_folder>(
      new (std::nothrow) folder_in_archive(path, std::move(members), std::move(folder)));
}
