/*
 * Sorts out archives among the sources by asking what kind each path is: one holding several discs
 * is split into them, and a path leading into an archive is recognised by climbing its parents.
 */
#include "program/archive_plan.h"

#include <system_error>

#include "common/ascii.h"
#include "disc/source/disc_source.h"

namespace fs = std::filesystem;

std::vector<archive_disc> discs_to_plan(const fs::path& path,
                                        std::shared_ptr<const archive_listing>* listing) {
  std::vector<archive_disc> discs;
  listing->reset();
  if (kind_of_source(path) != source_kind::image || !is_archive_file(path)) return discs;
  // Only the discs are cleared here; *listing keeps what the call stored.
  if (list_archive_discs(path, &discs, nullptr, listing) != source_outcome::opened ||
      discs.size() < 2)
    discs.clear();
  return discs;
}

bool names_inside_archive(const fs::path& path) {
  // The climb ends at an empty parent or at a root, which is its own parent. For "x/a.zip/b/c" it
  // passes "x/a.zip/b", which is neither folder nor image, and decides at "x/a.zip".
  for (fs::path p = path.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
    const source_kind kind = kind_of_source(p);
    if (kind == source_kind::folder) return false;
    if (kind == source_kind::image) return is_archive_file(p);
  }
  return false;
}

bool is_compressed_tar(std::string_view name) {
  for (std::string_view end : {".tar.gz", ".tar.xz", ".tar.zst", ".tar.bz2"}) {
    if (name.size() > end.size() && ascii_ends_with_folded(name, end)) return true;
  }
  return false;
}
