#include "disc/containers/archive_folder.h"

#include <algorithm>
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

// A file of the folder read whole, or why it could not be.
struct read_file {
  size_t member = 0;
  std::vector<uint8_t> data;
  reason why;  // none when read
};

class folder_in_archive final : public archive_folder {
public:
  folder_in_archive(fs::path path, std::vector<archive_member> members, std::string folder)
      : path_(std::move(path)), members_(std::move(members)), folder_(std::move(folder)) {}

  lookup_outcome find(const char* name, std::vector<uint8_t>* data, reason* why) override {
    const size_t chosen = choose(name);
    if (chosen == members_.size()) return lookup_outcome::absent;
    data->clear();
    try {
      for (const read_file& f : read_) {
        if (f.member != chosen) continue;
        if (f.why.empty()) {
          *data = f.data;
          return lookup_outcome::found;
        }
        *why = f.why;
        return lookup_outcome::unreadable;
      }
      std::unique_ptr<archive_reader> reader = reader_at(chosen, why);
      if (reader != nullptr && read_whole(*reader, data, why)) return lookup_outcome::found;
    } catch (const std::bad_alloc&) {
      *why = reason_id::out_of_memory;
    }
    data->clear();
    return lookup_outcome::unreadable;
  }

  void gather(std::span<const char* const> names) override {
    try {
      std::vector<size_t> wanted;
      for (const char* name : names) {
        const size_t chosen = choose(name);
        if (chosen != members_.size()) wanted.push_back(chosen);
      }
      if (wanted.empty()) return;
      std::sort(wanted.begin(), wanted.end());
      wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
      reason why;
      std::unique_ptr<archive_reader> reader = archive_reader::open(path_, &why);
      if (reader == nullptr) return;  // each find says why
      archive_member member;
      size_t at = 0;
      for (size_t index : wanted) {
        read_file f;
        f.member = index;
        for (; at <= index; ++at) {
          if (!reader->next(&member)) return;
        }
        if (member.name != members_[index].name) return;
        if (!read_whole(*reader, &f.data, &f.why)) f.data.clear();
        // Past a member that fails, each find reads its own file.
        const bool failed = !f.why.empty();
        read_.push_back(std::move(f));
        if (failed) return;
      }
    } catch (const std::bad_alloc&) {
      read_.clear();  // each find reads its file
    }
  }

private:
  // The member the name chooses among the files directly in the folder;
  // members_.size() when none.
  size_t choose(const char* name) const {
    name_choice choice(name);
    size_t chosen = members_.size();
    for (size_t i = 0; i < members_.size(); ++i) {
      const archive_member& m = members_[i];
      if (!m.file || entry_folder(m.name) != folder_) continue;
      if (choice.consider(entry_leaf(m.name))) chosen = i;
    }
    return chosen;
  }

  std::unique_ptr<archive_reader> reader_at(size_t index, reason* why) {
    archive_member member;
    std::unique_ptr<archive_reader> reader = reader_at_member(path_, index, &member, why);
    if (reader != nullptr && member.name != members_[index].name) {
      *why = reason(reason_id::archive_no_such_disc, members_[index].name);
      return nullptr;
    }
    return reader;
  }

  fs::path path_;
  std::vector<archive_member> members_;
  std::string folder_;
  std::vector<read_file> read_;  // gathered, in entry order
};

}  // namespace

std::unique_ptr<archive_folder> open_archive_folder(const fs::path& path,
                                                    std::vector<archive_member> members,
                                                    std::string folder) {
  return std::unique_ptr<archive_folder>(
      new (std::nothrow) folder_in_archive(path, std::move(members), std::move(folder)));
}
