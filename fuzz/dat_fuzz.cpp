// Dats from arbitrary bytes, in either form: read or refused, never a crash,
// and a dat read is one the matcher can index and search. The first byte
// chooses the form the rest is read as, so both readers see every input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dat/dat.h"
#include "dat/dat_match.h"
#include "fuzz_support.h"

using fuzz_support::fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  dat_set set;
  dat_failure failure;
  const bool read = (data[0] & 1) != 0 ? parse_logiqx_dat(text, &set, &failure)
                                       : parse_clrmamepro_dat(text, &set, &failure);
  if (read != (failure.problem == dat_problem::none)) fail("a dat read with a failure, or none");
  if (!read && failure.problem != dat_problem::xml_not_built && failure.line == 0)
    fail("a refusal names no line");
  if (!read) return 0;
  const std::vector<dat_set> sets{set};
  const dat_index index(sets);
  // Every file with a size and a hash is found by them.
  for (const dat_game& game : set.games)
    for (const dat_rom& rom : game.roms) {
      if (!rom.has_size || !rom.has_sha1) continue;
      stream_digest digest;
      digest.size = rom.size;
      digest.crc32 = rom.crc32;
      digest.md5 = rom.md5;
      digest.sha1 = rom.sha1;
      std::vector<dat_rom_ref> found;
      index.find(digest, &found);
      if (found.empty()) fail("a file of the dat is not found by its own hashes");
    }
  return 0;
}
