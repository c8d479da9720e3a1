// The stand-in digest_source of fake_digest.h, linked into the program's
// tests in place of the real reader.
#include "fake_digest.h"

#include <fstream>
#include <sstream>
#include <string>

// Parses the source text line by line into out, which is emptied first so that nothing from an
// earlier call stays. The first word of a line picks what the rest adds, and a line with an
// unknown first word is passed over. Tracks gather in file order, a carried failure still leaves
// the source opened, and only an unreadable line ends the parse early.
source_outcome digest_source(const std::filesystem::path& path, const std::string* entry,
                             source_digests* out) {
  *out = {};
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    uint64_t size = 0;
    unsigned seed = 0;
    if (word == "kind") {
      static const std::string kinds[] = {"chd", "cue", "iso"};
      std::string kind;
      words >> kind;
      // The c_str() kept is that of the static array, whose strings outlive the call, not that of
      // the local word. A kind outside the three leaves the field unset.
      for (const std::string& k : kinds)
        if (k == kind) out->kind = k.c_str();
    } else if (word == "track" || word == "audio") {
      words >> size >> seed;
      track_digest t;
      t.number = static_cast<uint32_t>(out->tracks.size() + 1);
      t.audio = word == "audio";
      t.mode = t.audio ? 0 : 1;
      t.sector_size = 2352;
      t.digest = fake_stream(size, static_cast<uint8_t>(seed));
      out->tracks.push_back(t);
    } else if (word == "cue") {
      words >> size >> seed;
      out->has_cue_sheet = true;
      out->cue_sheet = fake_stream(size, static_cast<uint8_t>(seed));
    } else if (word == "unreadable") {
      out->outcome = source_outcome::unreadable;
      out->why = reason(reason_id::chd_hunk_crc, 3);
      return out->outcome;
    } else if (word == "carried") {
      words >> seed;
      out->carried_failures.push_back(reason(reason_id::chd_hunk_crc, seed));
    }
  }
  // An archive's disc names its entry, as the kind shows.
  if (entry != nullptr) out->kind = "iso";
  out->outcome = source_outcome::opened;
  return out->outcome;
}
