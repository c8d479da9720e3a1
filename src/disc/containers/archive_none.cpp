// A build without libarchive: every archive is refused by name.
#include "disc/containers/archive.h"

bool archives_supported() { return false; }

source_outcome list_archive_discs(const std::filesystem::path&, std::vector<archive_disc>* discs,
                                  reason* why, std::shared_ptr<const archive_listing>*) {
  // Emptied even on refusal, so a vector used again holds no discs of an earlier archive.
  discs->clear();
  if (why != nullptr) *why = reason_id::archives_unsupported;
  return source_outcome::not_disc;
}

source_outcome open_archive_disc(const std::filesystem::path&, const std::string*, archive_opened*,
                                 reason* why, const archive_listing*) {
  // The output for the opened disc stays as it was; the outcome and the optional reason alone tell
  // of the refusal.
  if (why != nullptr) *why = reason_id::archives_unsupported;
  return source_outcome::not_disc;
}
