#include <algorithm>
#include <new>
#include <span>
#include <string_view>

#include "common/ascii.h"
#include "disc/containers/archive_member_bytes.h"
#include "disc/containers/archive_table.h"
#include "platform/path_text.h"

namespace {

// The image kinds that are one file, which a member can be; the others name
// files beside their own (descriptors), which no member has.
constexpr std::string_view kImageEndings[] = {".iso", ".bin", ".img", ".chd", ".ecm",
                                              ".nrg", ".cdi", ".mdf", ".raw"};

// Archives a member may be: not searched.
constexpr std::string_view kArchiveEndings[] = {".zip", ".7z",  ".tar", ".tgz", ".gz",  ".xz",
                                                ".txz", ".zst", ".bz2", ".tbz", ".tbz2"};

bool ends_with_any(const std::string& name, std::span<const std::string_view> endings) {
  for (std::string_view e : endings) {
    if (ascii_ends_with_folded(name, e)) return true;
  }
  return false;
}

// The image kinds found from the file's end, which its start cannot tell.
constexpr std::string_view kEndImageEndings[] = {".nrg", ".cdi"};

// Bytes of a member's start read to tell a disc image from a game file of
// the same name (".bin"): its volume descriptor lies there in every sector
// size read.
constexpr size_t kImageProbe = 64 * 1024;

// Whether the start of a member named name is that of a disc image: a CHD or
// ECM file, or one whose first volume descriptor lies there; images found
// from their end are taken by name.
bool image_start(const std::string& name, std::string_view head) {
  if (ends_with_any(name, kEndImageEndings)) return true;
  if (head.substr(0, 8) == "MComprHD" || head.substr(0, 4) == std::string_view("ECM\0", 4))
    return true;
  return head.find(std::string_view("\x01"
                                    "CD001\x01",
                                    7)) != std::string_view::npos;
}

// Whether the member the reader is at starts as a disc image does; damage
// is told when it is opened.
bool probe_image(archive_reader& reader, const std::string& name) {
  std::string head(kImageProbe, '\0');
  size_t got = 0;
  if (!reader.read(head.data(), head.size(), &got)) got = 0;
  head.resize(got);
  return image_start(name, head);
}

// The same for member number index of the archive at path, reached by a
// reader of its own, which reads no further than the probe.
bool probe_member(const std::filesystem::path& path, size_t index, const std::string& name) {
  reason why;
  archive_member member;
  std::unique_ptr<archive_reader> reader = reader_at_member(path, index, &member, &why);
  return reader != nullptr && member.name == name && probe_image(*reader, name);
}

// The entry's last part without its extension.
std::string disc_name(const std::string& entry) {
  std::string leaf = entry_leaf(entry);
  const size_t dot = leaf.rfind('.');
  if (dot != std::string::npos && dot > 0) leaf.erase(dot);
  return leaf;
}

size_t depth(const std::string& name) {
  size_t n = 0;
  for (char c : name) n += c == '/';
  return n;
}

// The member that a cue sheet's track name names, looked up from the sheet's
// folder inside the archive: the exact name, else one that differs only in
// case. members.size() when there is none.
size_t find_member(const std::vector<archive_member>& members, const std::string& wanted) {
  size_t loose = members.size();
  for (size_t i = 0; i < members.size(); ++i) {
    if (!members[i].file) continue;
    if (members[i].name == wanted) return i;
    if (loose == members.size() && ascii_equal_folded(members[i].name, wanted)) loose = i;
  }
  return loose;
}

// Settles the cue sheet in disc against the members: its track file, or why
// it is refused.
void resolve_cue(const std::vector<archive_member>& members, const std::string& text,
                 archive_table_disc* disc) {
  if (!parse_cue_sheet(platform_file_text(text), &disc->track)) {
    disc->refused = reason_id::not_a_disc_image;
    return;
  }
  std::vector<std::string> parts;
  reason_id refused = reason_id::none;
  if (!track_name_parts(disc->track.file, &parts, &refused)) {
    disc->refused = reason(reason_id::cue_track_refused, disc->track.file).because(refused);
    return;
  }
  std::string wanted = entry_folder(disc->disc.entry);
  for (const std::string& part : parts) wanted += (wanted.empty() ? "" : "/") + part;
  disc->member = find_member(members, wanted);
  if (disc->member == members.size())
    disc->refused = reason(reason_id::cue_track_missing, disc->track.file);
}

// The folder of game files: the one nearest the root that holds a file
// other than an archive (the first such in entry order); false when none.
bool find_folder(const std::vector<archive_member>& members, std::string* folder) {
  bool found = false;
  size_t best = 0;
  for (const archive_member& m : members) {
    if (!m.file || ends_with_any(m.name, kArchiveEndings)) continue;
    if (!found || depth(m.name) < best) {
      found = true;
      best = depth(m.name);
      *folder = entry_folder(m.name);
    }
  }
  return found;
}

// Whether any file is other than one named as an image or an archive (a
// game file).
bool has_other_files(const std::vector<archive_member>& members) {
  for (const archive_member& m : members) {
    if (m.file && !ends_with_any(m.name, kImageEndings) && !ends_with_any(m.name, kArchiveEndings))
      return true;
  }
  return false;
}

source_outcome read_table(const std::filesystem::path& path, archive_table* table, reason* why) {
  std::unique_ptr<archive_reader> reader = archive_reader::open(path, why);
  if (reader == nullptr)
    return why->id == reason_id::out_of_memory ? source_outcome::unreadable
                                               : source_outcome::not_disc;
  std::vector<std::string> cue_texts;
  std::vector<size_t> cue_members;
  std::vector<size_t> images;  // members whose start is a disc image's
  std::vector<size_t> later;   // members to tell so once the headers are read
  archive_member member;
  bool encrypted = false;
  while (reader->next(&member)) {
    encrypted = encrypted || member.encrypted;
    if (member.file && ascii_ends_with_folded(member.name, ".cue") && member.size <= kMaxCueSheet) {
      std::string text(kMaxCueSheet + 1, '\0');
      size_t got = 0;
      if (!reader->read(text.data(), text.size(), &got)) {
        *why = reader->why();
        return reader->why().id == reason_id::archive_encrypted ? source_outcome::not_disc
                                                                : source_outcome::unreadable;
      }
      text.resize(got);
      cue_texts.push_back(std::move(text));
      cue_members.push_back(table->members.size());
    }
    if (member.file && ends_with_any(member.name, kImageEndings)) {
      if (reader->decodes_to_skip()) {
        later.push_back(table->members.size());
      } else if (probe_image(*reader, member.name)) {
        images.push_back(table->members.size());
      }
    }
    table->members.push_back(member);
  }
  if (!reader->why().empty()) {
    *why = reader->why();
    return why->id == reason_id::archive_encrypted ? source_outcome::not_disc
                                                   : source_outcome::unreadable;
  }
  if (encrypted) {
    *why = reason_id::archive_encrypted;
    return source_outcome::not_disc;
  }
  const std::vector<archive_member>& members = table->members;
  std::vector<bool> track(members.size(), false);
  std::vector<archive_table_disc> cues;
  for (size_t i = 0; i < cue_members.size(); ++i) {
    archive_table_disc d;
    d.kind = archive_disc_kind::cue;
    d.disc.entry = members[cue_members[i]].name;
    d.disc.name = disc_name(d.disc.entry);
    resolve_cue(members, cue_texts[i], &d);
    if (d.refused.empty()) track[d.member] = true;
    d.member = d.refused.empty() ? d.member : cue_members[i];
    cues.push_back(std::move(d));
  }
  for (size_t i : later) {
    if (!track[i] && probe_member(path, i, members[i].name)) images.push_back(i);
  }
  std::sort(images.begin(), images.end());
  // Discs in entry order: a cue sheet where it stands, an image that is no
  // cue sheet's track where it does.
  size_t next_cue = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    if (next_cue < cue_members.size() && cue_members[next_cue] == i) {
      table->discs.push_back(std::move(cues[next_cue++]));
      continue;
    }
    if (track[i] || std::find(images.begin(), images.end(), i) == images.end()) continue;
    archive_table_disc d;
    d.member = i;
    d.disc.entry = members[i].name;
    d.disc.name = disc_name(d.disc.entry);
    table->discs.push_back(std::move(d));
  }
  if (!table->discs.empty()) return source_outcome::opened;
  archive_table_disc folder;
  folder.kind = archive_disc_kind::folder;
  if (find_folder(members, &folder.disc.entry)) {
    // Only members named as images, none of them one: no disc either.
    if (!has_other_files(members)) {
      *why = reason_id::not_a_disc_image;
      return source_outcome::not_disc;
    }
    folder.disc.name = entry_leaf(folder.disc.entry);
    table->discs.push_back(std::move(folder));
    return source_outcome::opened;
  }
  for (const archive_member& m : members) {
    if (m.file && ends_with_any(m.name, kArchiveEndings)) {
      *why = reason(reason_id::archive_inside_archive, m.name);
      return source_outcome::not_disc;
    }
  }
  *why = reason_id::archive_no_disc;
  return source_outcome::not_disc;
}

}  // namespace

std::string entry_folder(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string entry_leaf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

source_outcome read_archive_table(const std::filesystem::path& path, archive_table* table,
                                  reason* why) {
  *table = archive_table{};
  try {
    return read_table(path, table, why);
  } catch (const std::bad_alloc&) {
    *table = archive_table{};
    *why = reason_id::out_of_memory;
    return source_outcome::unreadable;
  }
}

bool archives_supported() { return true; }

source_outcome list_archive_discs(const std::filesystem::path& path,
                                  std::vector<archive_disc>* discs, reason* why,
                                  std::shared_ptr<const archive_listing>* listing) {
  discs->clear();
  if (listing != nullptr) listing->reset();
  archive_table table;
  reason found;
  source_outcome outcome = read_archive_table(path, &table, &found);
  try {
    for (const archive_table_disc& d : table.discs) discs->push_back(d.disc);
    if (listing != nullptr && outcome == source_outcome::opened)
      *listing = std::make_shared<const archive_listing>(archive_listing{std::move(table)});
  } catch (const std::bad_alloc&) {
    discs->clear();
    if (listing != nullptr) listing->reset();
    found = reason_id::out_of_memory;
    outcome = source_outcome::unreadable;
  }
  if (why != nullptr) *why = std::move(found);
  return outcome;
}
