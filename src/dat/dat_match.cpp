// The dats' files indexed, and a source held against its nearest games.
#include "dat/dat_match.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "common/ascii.h"

namespace {

// Finds the game in the loaded dats that a source's tracks match or come nearest to. The dat_index
// constructor puts files that give a size into lists sorted by key; match_source looks the tracks
// up there, reduces the hits to distinct games, and has hold_against compare the source with them
// until one matches whole. Keys only narrow the search, and rom_holds decides on the full hashes.
// Entries are positions in the caller's sets, so changing those sets makes an index stale.
uint64_t mixed(uint64_t size, uint64_t hash) { return (size * 0x9E3779B97F4A7C15ull) ^ hash; }

// Only the first eight bytes of the SHA-1 go into the key, so different files can share one; find
// filters them with rom_holds.
uint64_t sha1_key(uint64_t size, const std::array<uint8_t, 20>& sha1) {
  uint64_t head = 0;
  std::memcpy(&head, sha1.data(), sizeof head);
  return mixed(size, head);
}

// The entries of the index with the key.
std::span<const dat_index::entry> with_key(const std::vector<dat_index::entry>& index,
                                           uint64_t key) {
  const auto by_key = [](const dat_index::entry& a, const dat_index::entry& b) {
    return a.key < b.key;
  };
  // by_key ignores ref. The entry's own operator< would compare positions too and find at most the
  // file at 0, 0, 0.
  const auto [first, last] =
      std::equal_range(index.begin(), index.end(), dat_index::entry{key, {}}, by_key);
  // A pointer and a count: every library's span takes those.
  return {index.data() + (first - index.begin()), static_cast<size_t>(last - first)};
}

// A look by size alone gives at most this many files for each track: enough
// to name the nearest game, never a scan of a whole dat.
constexpr size_t kSizeCandidates = 1024;

// The track files of a game, cue sheets left out, in the dat's order.
std::vector<const dat_rom*> track_files(const dat_game& game) {
  std::vector<const dat_rom*> tracks;
  for (const dat_rom& rom : game.roms)
    if (!rom_is_cue_sheet(rom)) tracks.push_back(&rom);
  return tracks;
}

struct candidate {
  uint32_t set;
  uint32_t game;
  bool operator<(const candidate& other) const {
    return set != other.set ? set < other.set : game < other.game;
  }
  bool operator==(const candidate& other) const = default;
};

// A game held against the source.
struct held {
  dat_match match;
  size_t holding = 0;  // tracks whose bytes its files hold
  size_t sized = 0;    // tracks of the size of its files
  bool whole = false;
};

held hold_against(const dat_index& index, const candidate& c, const source_digests& digests) {
  held h;
  const dat_set& set = index.sets()[c.set];
  const dat_game& game = set.games[c.game];
  const std::vector<const dat_rom*> files = track_files(game);
  const size_t n = digests.tracks.size();
  h.match.set = &set;
  h.match.game = &game;
  h.match.roms.assign(n, nullptr);
  h.match.track_matches.assign(n, false);
  // The larger count stands for "no difference", as no compared position can reach it.
  size_t first = std::max(n, files.size());
  for (size_t i = 0; i < n && i < files.size(); ++i) {
    const stream_digest& digest = digests.tracks[i].digest;
    h.match.roms[i] = files[i];
    h.match.track_matches[i] = rom_holds(*files[i], digest);
    if (h.match.track_matches[i]) ++h.holding;
    if (files[i]->has_size && files[i]->size == digest.size) ++h.sized;
    if (!h.match.track_matches[i] && first == std::max(n, files.size())) first = i;
  }
  // All shared positions held but the counts differ. With 3 tracks against 2 files, first becomes
  // 2, the extra track; with 2 against 3 it is also 2, which equals tracks.size() and means the
  // source lacks one.
  if (first == std::max(n, files.size()) && n != files.size()) first = std::min(n, files.size());
  bool cue_held = true;
  if (digests.has_cue_sheet) {
    bool listed = false;
    bool found = false;
    for (const dat_rom& rom : game.roms) {
      if (!rom_is_cue_sheet(rom)) continue;
      listed = true;
      found = found || rom_holds(rom, digests.cue_sheet);
    }
    // A game that lists no cue sheet can't fail on it, and one holding sheet among several is
    // enough.
    cue_held = !listed || found;
  }
  h.whole = first == std::max(n, files.size()) && cue_held;
  h.match.verdict = h.whole ? match_verdict::matches : match_verdict::differs;
  h.match.first_difference = first;
  h.match.cue_sheet_differs = first == std::max(n, files.size()) && !cue_held;
  return h;
}

// Strict on both counts, so a tie keeps the game met first, the earlier one in the dats.
bool nearer(const held& a, const held& b) {
  if (a.holding != b.holding) return a.holding > b.holding;
  return a.sized > b.sized;
}

}  // namespace

dat_index::dat_index(const std::vector<dat_set>& sets) : sets_(&sets) {
  for (uint32_t s = 0; s < sets.size(); ++s) {
    for (uint32_t g = 0; g < sets[s].games.size(); ++g) {
      const std::vector<dat_rom>& roms = sets[s].games[g].roms;
      for (uint32_t r = 0; r < roms.size(); ++r) {
        const dat_rom& rom = roms[r];
        if (!rom.has_size) continue;
        const dat_rom_ref ref{s, g, r};
        if (rom.has_sha1) {
          by_sha1_.push_back({sha1_key(rom.size, rom.sha1), ref});
        } else if (rom.has_crc32) {
          by_crc32_.push_back({mixed(rom.size, rom.crc32), ref});
        }
        // A file with neither SHA-1 nor CRC32 is listed here alone, so only the look by size can
        // reach it.
        if (!rom_is_cue_sheet(rom)) by_size_.push_back({rom.size, ref});
      }
    }
  }
  for (std::vector<entry>* index : {&by_sha1_, &by_crc32_, &by_size_}) {
    index->shrink_to_fit();
    std::sort(index->begin(), index->end());
  }
}

const dat_game& dat_index::game_of(const dat_rom_ref& ref) const {
  return (*sets_)[ref.set].games[ref.game];
}

void dat_index::find(const stream_digest& digest, std::vector<dat_rom_ref>* found) const {
  const auto take = [&](const std::vector<entry>& index, uint64_t key) {
    for (const entry& e : with_key(index, key))
      if (rom_holds(game_of(e.ref).roms[e.ref.rom], digest)) found->push_back(e.ref);
  };
  take(by_sha1_, sha1_key(digest.size, digest.sha1));
  take(by_crc32_, mixed(digest.size, digest.crc32));
}

void dat_index::find_size(uint64_t size, std::vector<dat_rom_ref>* found) const {
  for (const entry& e : with_key(by_size_, size)) found->push_back(e.ref);
}

bool rom_holds(const dat_rom& rom, const stream_digest& digest) {
  // A hash the dat omits counts as agreeing, which is why the next line demands at least one.
  if (!rom.has_size || rom.size != digest.size) return false;
  if (!rom.has_crc32 && !rom.has_md5 && !rom.has_sha1) return false;
  return (!rom.has_crc32 || rom.crc32 == digest.crc32) && (!rom.has_md5 || rom.md5 == digest.md5) &&
         (!rom.has_sha1 || rom.sha1 == digest.sha1);
}

bool rom_is_cue_sheet(const dat_rom& rom) { return ascii_ends_with_folded(rom.name, ".cue"); }

dat_match match_source(const dat_index& index, const source_digests& digests) {
  std::vector<dat_rom_ref> refs;
  for (const track_digest& track : digests.tracks) index.find(track.digest, &refs);
  // One track found by hash is enough to skip the look by size.
  if (refs.empty()) {
    for (const track_digest& track : digests.tracks) {
      const size_t before = refs.size();
      index.find_size(track.digest.size, &refs);
      // The cap is per track: with 1024 refs already there and 3000 added, 2048 stay, the added
      // ones being the earliest in the dats.
      if (refs.size() - before > kSizeCandidates) refs.resize(before + kSizeCandidates);
    }
  }
  std::vector<candidate> candidates;
  candidates.reserve(refs.size());
  for (const dat_rom_ref& ref : refs) candidates.push_back({ref.set, ref.game});
  // unique drops only neighbours, so sorting must come first; a game hit by several tracks is then
  // compared once.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  dat_match none;
  none.roms.assign(digests.tracks.size(), nullptr);
  none.track_matches.assign(digests.tracks.size(), false);
  if (candidates.empty()) return none;
  held nearest = hold_against(index, candidates[0], digests);
  for (size_t i = 1; i < candidates.size() && !nearest.whole; ++i) {
    held h = hold_against(index, candidates[i], digests);
    // h.whole is tested separately because a game differing only in its cue sheet ties with the
    // full match on both counts.
    if (h.whole || nearer(h, nearest)) nearest = std::move(h);
  }
  return nearest.match;
}
