// A dat file read whole, from the host or from inside an archive, and handed
// to the reader of its form.
#include <algorithm>
#include <memory>
#include <string>

#include "common/ascii.h"
#include "dat/dat.h"
#include "disc/containers/archive.h"
#include "disc/containers/archive_reader.h"
#include "platform/host_file.h"

namespace {

bool unreadable(reason why, dat_failure* failure) {
  failure->problem = dat_problem::unreadable;
  failure->why = std::move(why);
  return false;
}

// Whether text, a file's start, is XML: its first character, after a byte
// order mark and blanks, is '<'.
bool starts_as_xml(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '<';
}

// Reads a dat from the host: XML piece by piece as it is read, the text form
// whole.
bool load_host_dat(const std::filesystem::path& path, dat_set* set, dat_failure* failure) {
  const std::unique_ptr<host_file> file = host_file::open(path);
  if (file == nullptr) return unreadable(reason_id::file_unopenable, failure);
  constexpr size_t kPiece = size_t{1} << 20;
  std::string text;
  text.resize(static_cast<size_t>(std::min<uint64_t>(file->size(), kPiece)));
  std::unique_ptr<logiqx_pieces> xml;
  uint64_t at = 0;
  for (size_t got = 0;; at += got) {
    // The text form is held whole; XML a piece at a time.
    const size_t held = xml != nullptr ? 0 : static_cast<size_t>(at);
    if (held == text.size()) text.resize(held + kPiece);
    if (!file->read_at(at, text.data() + held, text.size() - held, &got))
      return unreadable(reason_id::file_unreadable, failure);
    if (at == 0 && starts_as_xml(std::string_view(text.data(), got)))
      xml = std::make_unique<logiqx_pieces>(set, failure);
    if (at == 0 && xml == nullptr) text.resize(std::max<uint64_t>(text.size(), file->size()));
    if (xml != nullptr) {
      if (!xml->feed(std::string_view(text.data(), got), got == 0)) return false;
      if (got == 0) return true;
      continue;
    }
    if (got == 0) break;
  }
  text.resize(static_cast<size_t>(at));
  return parse_dat(text, set, failure);
}

[[maybe_unused]] bool is_dat_name(const std::string& name) {
  return ascii_ends_with_folded(name, ".dat") || ascii_ends_with_folded(name, ".xml");
}

// The one member of the archive whose name ends in .dat or .xml, read whole.
// A build that reads no archives refuses it, saying so.
bool read_archive_member(const std::filesystem::path& path, std::string* text,
                         dat_failure* failure) {
#if !defined(TESK_ARCHIVES)
  (void)path;
  (void)text;
  return unreadable(reason_id::archives_unsupported, failure);
#else
  reason why;
  std::unique_ptr<archive_reader> reader = archive_reader::open(path, &why);
  if (reader == nullptr) return unreadable(why, failure);
  bool found = false;
  for (archive_member member; reader->next(&member);) {
    if (!member.file || !is_dat_name(member.name)) continue;
    if (found) {
      failure->problem = dat_problem::several_inside;
      failure->detail = member.name;
      return false;
    }
    found = true;
    text->clear();
    char block[1 << 16];
    for (size_t got = 0; reader->read(block, sizeof block, &got) && got != 0;)
      text->append(block, got);
    if (!reader->why().empty()) return unreadable(reader->why(), failure);
  }
  if (!reader->why().empty()) return unreadable(reader->why(), failure);
  if (!found) failure->problem = dat_problem::no_dat_inside;
  return found;
#endif
}

}  // namespace

bool parse_dat(std::string_view text, dat_set* set, dat_failure* failure) {
  *failure = {};
  if (starts_as_xml(text)) return parse_logiqx_dat(text, set, failure);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos || text == "\xEF\xBB\xBF") {
    failure->problem = dat_problem::not_a_dat;
    failure->line = 1;
    return false;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return parse_clrmamepro_dat(text, set, failure);
}

bool load_dat(const std::filesystem::path& path, dat_set* set, dat_failure* failure) {
  *failure = {};
  if (!is_archive_file(path)) return load_host_dat(path, set, failure);
  std::string text;
  if (!read_archive_member(path, &text, failure)) return false;
  return parse_dat(text, set, failure);
}
