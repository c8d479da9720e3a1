#include "program/plan.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/file_identity.h"
#include "platform/path_text.h"
#include "program/archive_plan.h"
#include "program/playlist.h"
#include "report/errormes.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

using identity_map = std::unordered_map<file_identity, size_t, file_identity_hash>;

// The subfolder of a source among several: the last component of what was
// given, a disc image's without its extension (discs/disc1.cue: disc1), a
// folder's whole (set.1); Q:\ on Windows gives Q. Empty when that leaves no
// name of a folder inside the output folder.
std::string subfolder_name(const planned_source& source) {
  std::string name = source.shown;
  while (name.size() > 1 && is_path_separator(name.back())) name.pop_back();
  if (is_bare_drive(name)) name.pop_back();
  name.erase(0, path_name_start(name));
  const size_t dot = name.rfind('.');
  if (source.kind == source_kind::image && dot != std::string::npos && dot > 0) {
    name.erase(dot);
    // A compressed tar drops both its extensions (set.tar.gz: set).
    if (is_compressed_tar(source.shown)) name.erase(name.size() - 4);
  }
  if (name.empty() || name == "." || name == "..") return {};
  return name;
}

// The sources as given, each playlist replaced by its lines.
bool expand_playlists(const cli_options& options, std::vector<planned_source>* plan,
                      std::string* why) {
  std::vector<playlist_entry> entries;
  for (const std::string& source : options.sources) {
    if (!is_playlist(source)) {
      plan->push_back({source, {}, source_kind::missing, {}, {}, {}, {}, {}, {}});
      continue;
    }
    entries.clear();
    if (!read_playlist(source, &entries, why)) return false;
    for (playlist_entry& e : entries)
      plan->push_back({std::move(e.path),
                       {},
                       source_kind::missing,
                       {},
                       source + ':' + std::to_string(e.number),
                       std::move(e.line),
                       {},
                       {},
                       {}});
  }
  return true;
}

// Each source's path, and an archive that holds several discs replaced by
// each of them, shown as the archive joined to the disc's entry.
void expand_archives(std::vector<planned_source>* plan) {
  std::vector<planned_source> expanded;
  expanded.reserve(plan->size());
  for (planned_source& p : *plan) {
    p.shown = host_separators(std::move(p.shown));
    p.path = platform_path(p.shown);
    // A bare drive names its root, not the folder current on that drive.
    if (is_bare_drive(p.shown)) p.path = platform_path(p.shown + kPathSeparator);
    std::vector<archive_disc> discs = discs_to_plan(p.path, &p.listing);
    for (archive_disc& disc : discs) {
      planned_source one = p;
      one.archive = p.shown;
      one.shown = path_join(p.shown, host_separators(disc.entry));
      one.inside = std::move(disc);
      expanded.push_back(std::move(one));
    }
    if (discs.empty()) expanded.push_back(std::move(p));
  }
  *plan = std::move(expanded);
}

// Which source folder holds a folder, by the identities of the folders that
// really hold it: right on every file system, whatever the case of names and
// through links. Each folder is asked once however many folders it holds.
class holders {
public:
  // Folder source index has the identity.
  void add_source(const file_identity& id, size_t index) { sources_.emplace(id, index); }

  // The first source folder (in the plan's order) that is folder or holds
  // it; kNone for none. A folder not there yet lies where its nearest
  // existing parent does. *own is the folder's identity when it is there.
  size_t of(const std::string& folder, std::optional<file_identity>* own) {
    own->reset();
    // A subfolder that is no link lies in the folder its parent's path leads
    // to: one look at it, the parent asked once for all its subfolders.
    const size_t name_at = path_name_start(folder);
    const std::string_view name = std::string_view(folder).substr(name_at);
    if (name_at > 0 && !name.empty() && name != "." && name != "..") {
      file_identity id;
      const file_type type = platform_entry_identity(platform_path(folder), &id);
      if (type == file_type::none) return parent_of(folder.substr(0, name_at));
      if (type == file_type::folder) {
        *own = id;
        size_t found = parent_of(folder.substr(0, name_at));
        const auto source = sources_.find(id);
        if (source != sources_.end()) found = std::min(found, source->second);
        known_.emplace(id, found);
        return found;
      }
    }
    return walk(folder, own);
  }

private:
  // What of gives for the parent folder, asked once.
  size_t parent_of(const std::string& parent) {
    const auto asked = parents_.find(parent);
    if (asked != parents_.end()) return asked->second;
    std::optional<file_identity> unused;
    const size_t found = walk(parent, &unused);
    parents_.emplace(parent, found);
    return found;
  }

  // of by the folders that hold the folder, or its nearest existing parent,
  // as they lie on the disk.
  size_t walk(const std::string& folder, std::optional<file_identity>* own) {
    fs::path at = platform_path(folder.empty() ? "." : folder);
    for (bool first = true;; first = false) {
      const auto asked = first ? by_path_.end() : by_path_.find(at.native());
      if (asked != by_path_.end()) return asked->second;
      size_t found = kNone;
      walked_.clear();
      const bool opened = platform_folder_chain(at, [&](const file_identity& id) {
        if (first && !*own) *own = id;
        const auto known = known_.find(id);
        if (known != known_.end()) {
          found = known->second;
          return false;
        }
        walked_.push_back(id);
        return true;
      });
      if (opened) {
        // Each folder walked is held by what holds the one above it, and by itself.
        for (auto id = walked_.rbegin(); id != walked_.rend(); ++id) {
          const auto source = sources_.find(*id);
          if (source != sources_.end()) found = std::min(found, source->second);
          known_.emplace(*id, found);
        }
        by_path_.emplace(at.native(), found);
        return found;
      }
      fs::path up = at.parent_path();
      if (up.empty()) up = ".";
      if (up == at) return kNone;
      at = std::move(up);
    }
  }

  identity_map sources_;
  identity_map known_;  // folders asked: the first source that is or holds each
  // The same by the path opened, for the parents that many folders not made
  // yet share.
  std::unordered_map<fs::path::string_type, size_t> by_path_;
  std::unordered_map<std::string, size_t> parents_;  // parent_of's answers
  std::vector<file_identity> walked_;
};

// The files of the chosen groups' pictures, as the writer names them.
std::vector<std::string> picture_names(const cli_options& options) {
  std::vector<std::string> names;
  for (unsigned number = 1; number <= kGroupCount; ++number) {
    if (!options.all_groups && !options.groups[number]) continue;
    const picture_group& group = *find_group(number);
    for (size_t j = 0; j < group.job_count; ++j) {
      for (size_t k = 0; k < group.jobs[j].picture_count; ++k)
        names.push_back(writer_file_name(*options.writer, group.jobs[j].pictures[k]));
    }
  }
  return names;
}

// A picture that would be written over a source image, by identity: the
// note in *why. images holds the sources' identities, folders those of the
// sources' folders for pictures that are there already.
bool over_source_file(const cli_options& options, const std::vector<planned_source>& plan,
                      const identity_map& images,
                      const std::vector<std::optional<file_identity>>& folders, std::string* why) {
  if (images.empty()) return false;
  std::unordered_set<uint64_t> volumes;
  for (const auto& [id, index] : images) volumes.insert(id.volume);
  const std::vector<std::string> names = picture_names(options);
  for (size_t i = 0; i < plan.size(); ++i) {
    // Only a folder there already, on a volume with a source image, can hold one.
    if (!folders[i] || volumes.count(folders[i]->volume) == 0) continue;
    // One read of the folder tells whether any file in it is a source image;
    // only then is each picture's own path asked.
    bool holds_one = false;
    platform_folder_files(platform_path(plan[i].folder.empty() ? "." : plan[i].folder),
                          [&](const file_identity& id) {
                            holds_one = images.count(id) > 0;
                            return !holds_one;
                          });
    if (!holds_one) continue;
    for (const std::string& name : names) {
      const std::string picture = path_join(plan[i].folder, name);
      file_identity id;
      if (platform_file_identity(platform_path(picture), &id) != file_type::regular) continue;
      const auto source = images.find(id);
      if (source != images.end()) {
        *why = note_line(note::over_source, {picture, plan[source->second].shown});
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool plan_sources(const cli_options& options, std::vector<planned_source>* plan, std::string* why) {
  if (!expand_playlists(options, plan, why)) return false;
  expand_archives(plan);
  const std::string output = host_separators(options.output);
  const bool several = plan->size() > 1;
  // The sources with a subfolder, by the key of its name.
  std::unordered_map<std::string, std::vector<size_t>> named;
  holders holder;
  identity_map images;
  for (size_t i = 0; i < plan->size(); ++i) {
    planned_source& p = (*plan)[i];
    p.folder = output;
    // One look tells both what the source is (as kind_of_source tells it)
    // and which it is.
    file_identity id;
    const file_type type = platform_file_identity(p.path, &id);
    p.kind = type == file_type::folder    ? source_kind::folder
             : type == file_type::regular ? source_kind::image
                                          : source_kind::missing;
    if (p.kind == source_kind::folder) holder.add_source(id, i);
    if (p.kind == source_kind::image) images.emplace(id, i);
    // A playlist's line leading nowhere fails when its turn comes.
    if (p.kind == source_kind::missing) {
      if (!p.listed.empty()) continue;
      *why = note_line(names_inside_archive(p.path) ? note::inside_archive : note::no_such_source,
                       {p.shown});
      return false;
    }
    if (!several) continue;
    const std::string name = p.inside ? p.inside->name : subfolder_name(p);
    if (name.empty()) {
      *why = note_line(note::no_subfolder, {p.shown});
      return false;
    }
    std::vector<size_t>& alike = named[file_name_key(name)];
    for (size_t q : alike) {
      const std::string& other = (*plan)[q].folder;
      if (same_file_name(std::string_view(other).substr(path_name_start(other)), name)) {
        *why = note_line(note::shared_subfolder, {(*plan)[q].shown, p.shown, name});
        return false;
      }
    }
    alike.push_back(i);
    p.folder = path_join(output, name);
  }
  std::vector<std::optional<file_identity>> folders(plan->size());
  for (size_t i = 0; i < plan->size(); ++i) {
    const planned_source& p = (*plan)[i];
    if (p.kind == source_kind::missing) continue;
    const size_t q = holder.of(p.folder, &folders[i]);
    if (q != kNone) {
      *why = note_line(note::into_source, {p.shown, (*plan)[q].shown});
      return false;
    }
  }
  return !over_source_file(options, *plan, images, folders, why);
}
