// A source's track digests checked against the games of the dats loaded:
// the files of each dat indexed by size and hash, so that every track is
// looked up, never compared with every file.
#pragma once

#include <cstdint>
#include <vector>

#include "dat/dat.h"
#include "verify/track_digest.h"

// A file of a game of a dat, by position.
struct dat_rom_ref {
  uint32_t set = 0, game = 0, rom = 0;
};

class dat_index {
public:
  // The sets stay where they are, unchanged, while the index is used.
  explicit dat_index(const std::vector<dat_set>& sets);

  // The files of the size and hashes of digest: by size and SHA-1, or by
  // size and CRC32 for a file that gives no SHA-1.
  void find(const stream_digest& digest, std::vector<dat_rom_ref>* found) const;
  // The files of that size, whatever their hashes.
  void find_size(uint64_t size, std::vector<dat_rom_ref>* found) const;

  const std::vector<dat_set>& sets() const { return *sets_; }
  const dat_game& game_of(const dat_rom_ref& ref) const;

  // A file by a key of its size and a hash (or its size alone); sorted by
  // key, so that a look is a binary search.
  struct entry {
    uint64_t key;
    dat_rom_ref ref;
    // Files of one key in the dats' order.
    bool operator<(const entry& other) const {
      if (key != other.key) return key < other.key;
      if (ref.set != other.ref.set) return ref.set < other.ref.set;
      return ref.game != other.ref.game ? ref.game < other.ref.game : ref.rom < other.ref.rom;
    }
  };

private:
  const std::vector<dat_set>* sets_;
  std::vector<entry> by_sha1_;
  std::vector<entry> by_crc32_;
  std::vector<entry> by_size_;
};

// Whether the file holds the bytes of digest: the same size and every hash
// it gives the same (it must give at least one).
bool rom_holds(const dat_rom& rom, const stream_digest& digest);

// Whether the file is a cue sheet, not a track.
bool rom_is_cue_sheet(const dat_rom& rom);

enum class match_verdict { matches, differs, not_in_dat };

struct dat_match {
  match_verdict verdict = match_verdict::not_in_dat;
  const dat_set* set = nullptr;    // the game's dat, for matches and differs
  const dat_game* game = nullptr;  // the game matched, or the nearest one
  // For differs: the position in tracks of the first track that differs,
  // tracks.size() and up for a track of the game the source lacks; or the
  // cue sheet alone differs (cue_sheet_differs).
  size_t first_difference = 0;
  bool cue_sheet_differs = false;
  // The game's track file each track of the source was held against (null
  // where the game has none), in the source's order.
  std::vector<const dat_rom*> roms;
  std::vector<bool> track_matches;
};

// A source matches a game when it has as many tracks as the game has track
// files and each holds the bytes of its own, in order; and, when the source
// is a cue sheet and the game lists one, when a cue sheet of the game holds
// the source's own bytes. Otherwise the nearest game (the most tracks held,
// else the most of the same size) differs, or none is near.
dat_match match_source(const dat_index& index, const source_digests& digests);
