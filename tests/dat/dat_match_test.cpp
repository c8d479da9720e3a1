// Sources held against dats: a match by every track, the first track that
// differs from the nearest game, a cue sheet compared only for a cue sheet,
// and a source no game is near.
#include "dat/dat_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dat/dat.h"

namespace {

// A stream whose hashes all derive from seed, so that two seeds never share one.
stream_digest stream(uint64_t size, uint8_t seed) {
  stream_digest d;
  d.size = size;
  d.crc32 = 0x01000000u * seed + 7;
  d.md5.fill(seed);
  d.sha1.fill(static_cast<uint8_t>(seed + 1));
  return d;
}

dat_rom rom(const std::string& name, const stream_digest& d, bool sha1 = true) {
  dat_rom r;
  r.name = name;
  r.size = d.size;
  r.has_size = true;
  r.crc32 = d.crc32;
  r.has_crc32 = true;
  r.md5 = d.md5;
  r.has_md5 = sha1;
  r.sha1 = d.sha1;
  r.has_sha1 = sha1;
  return r;
}

source_digests source(const std::vector<stream_digest>& tracks) {
  source_digests s;
  s.outcome = source_outcome::opened;
  for (size_t i = 0; i < tracks.size(); ++i) {
    track_digest t;
    t.number = static_cast<uint32_t>(i + 1);
    t.audio = i > 0;
    t.sector_size = 2352;
    t.digest = tracks[i];
    s.tracks.push_back(t);
  }
  return s;
}

// Two dats: the first a decoy and a game of data and audio with its cue sheet
// (tracks of seeds 1 and 2, cue sheet 9), the second a one-track game known
// by its CRC alone (seed 5) and a game of three tracks.
std::vector<dat_set> sets() {
  std::vector<dat_set> s(2);
  s[0].games.push_back({"Decoy", {rom("d.bin", stream(4704, 40))}});
  s[0].games.push_back(
      {"Two Tracks",
       {rom("Two Tracks.cue", stream(200, 9)), rom("Two Tracks (Track 1).bin", stream(23520, 1)),
        rom("Two Tracks (Track 2).bin", stream(7056, 2))}});
  s[1].games.push_back({"By CRC", {rom("c.iso", stream(2048, 5), false)}});
  s[1].games.push_back(
      {"Three Tracks",
       {rom("3 (Track 1).bin", stream(23520, 1)), rom("3 (Track 2).bin", stream(7056, 2)),
        rom("3 (Track 3).bin", stream(7056, 3))}});
  return s;
}

struct match_case {
  const char* what;
  std::vector<stream_digest> tracks;
  bool cue_sheet = false;
  stream_digest cue{};
  match_verdict verdict;
  const char* game;  // nullptr: none
  size_t first_difference = 0;
  bool cue_sheet_differs = false;
};

TEST(DatMatch, SourcesAgainstTheNearestGame) {
  const std::vector<dat_set> dats = sets();
  const dat_index index(dats);
  stream_digest changed_audio = stream(7056, 2);
  changed_audio.sha1[19] ^= 1;  // one hash of three differs
  stream_digest changed_data = stream(23520, 1);
  changed_data.crc32 ^= 1;
  const match_case cases[] = {
      {"every track",
       {stream(23520, 1), stream(7056, 2)},
       false,
       {},
       match_verdict::matches,
       "Two Tracks"},
      {"cue sheet alike",
       {stream(23520, 1), stream(7056, 2)},
       true,
       stream(200, 9),
       match_verdict::matches,
       "Two Tracks"},
      {"cue sheet of its own",
       {stream(23520, 1), stream(7056, 2)},
       true,
       stream(201, 8),
       match_verdict::differs,
       "Two Tracks",
       2,
       true},
      {"audio track changed",
       {stream(23520, 1), changed_audio},
       false,
       {},
       match_verdict::differs,
       "Two Tracks",
       1},
      {"data track changed",
       {changed_data, stream(7056, 2)},
       false,
       {},
       match_verdict::differs,
       "Two Tracks",
       0},
      {"three tracks",
       {stream(23520, 1), stream(7056, 2), stream(7056, 3)},
       false,
       {},
       match_verdict::matches,
       "Three Tracks"},
      {"third track changed",
       {stream(23520, 1), stream(7056, 2), stream(7056, 4)},
       false,
       {},
       match_verdict::differs,
       "Three Tracks",
       2},
      {"a track of the game missing",
       {stream(23520, 1)},
       false,
       {},
       match_verdict::differs,
       "Two Tracks",
       1},
      {"by CRC alone", {stream(2048, 5)}, false, {}, match_verdict::matches, "By CRC"},
      {"changed where only the size is alike",
       {stream(4704, 41)},
       false,
       {},
       match_verdict::differs,
       "Decoy",
       0},
      {"nothing alike", {stream(1234, 50)}, false, {}, match_verdict::not_in_dat, nullptr},
  };
  for (const match_case& c : cases) {
    SCOPED_TRACE(c.what);
    source_digests s = source(c.tracks);
    s.has_cue_sheet = c.cue_sheet;
    s.cue_sheet = c.cue;
    const dat_match m = match_source(index, s);
    EXPECT_EQ(m.verdict, c.verdict);
    ASSERT_EQ(m.game != nullptr, c.game != nullptr);
    ASSERT_EQ(m.track_matches.size(), c.tracks.size());
    if (c.game == nullptr) continue;
    EXPECT_EQ(m.game->name, c.game);
    if (c.verdict == match_verdict::differs) {
      EXPECT_EQ(m.first_difference, c.first_difference);
      EXPECT_EQ(m.cue_sheet_differs, c.cue_sheet_differs);
    }
  }
}

// The game of the second dat is found by its own index entry, and where two
// dats list the same game, the first given wins.
TEST(DatMatch, TheFirstDatOfSeveralWins) {
  std::vector<dat_set> dats = sets();
  dats.push_back(dats[0]);
  dats.back().games[1].name = "Two Tracks, again";
  const dat_index index(dats);
  const dat_match m = match_source(index, source({stream(23520, 1), stream(7056, 2)}));
  ASSERT_EQ(m.verdict, match_verdict::matches);
  EXPECT_EQ(m.set, &dats[0]);
  EXPECT_EQ(m.game->name, "Two Tracks");
}

}  // namespace
