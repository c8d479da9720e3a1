// A dat file read whole, from the host or from inside an archive, and handed
// to the reader of its form.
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

bool read_host_file(const std::filesystem::path& path, std::string* text, dat_failure* failure) {
  const std::unique_ptr<host_file> file = host_file::open(path);
  if (file == nullptr) return unreadable(reason_id::file_unopenable, failure);
  text->resize(file->size());
  size_t got = 0;
  uint64_t at = 0;
  for (; at < text->size(); at += got) {
    if (!file->read_at(at, text->data() + at, text->size() - at, &got))
      return unreadable(reason_id::file_unreadable, failure);
    if (got == 0) break;
  }
  // A file that shrank since it was opened ends where its reads did.
  text->resize(at);
  return true;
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
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '<')
    return parse_logiqx_dat(text, set, failure);
  if (first == std::string_view::npos) {
    failure->problem = dat_problem::not_a_dat;
    failure->line = 1;
    return false;
  }
  return parse_clrmamepro_dat(text, set, failure);
}

bool load_dat(const std::filesystem::path& path, dat_set* set, dat_failure* failure) {
  *failure = {};
  std::string text;
  const bool archive = is_archive_file(path);
  if (!(archive ? read_archive_member(path, &text, failure) : read_host_file(path, &text, failure)))
    return false;
  return parse_dat(text, set, failure);
}
