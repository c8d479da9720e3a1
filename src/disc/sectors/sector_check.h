// A raw CD data sector checked by its own codes: the EDC says whether it is
// whole, and the P and Q parity (a product code whose every codeword
// corrects one byte) mend it as a drive would.
#pragma once

#include <cstdint>

enum class sector_verdict : uint8_t {
  unchecked,  // mode 2 form 2: its EDC is optional and it carries no parity
  sound,      // its EDC holds
  repaired,   // its EDC holds once the parity corrected it
  damaged,    // its EDC fails, corrected or not
};

// Checks the 2352-byte raw sector (sync, header, then the rest) of mode 1 or
// 2, correcting it in place when it can (its sync put back first). Mode 2
// sectors are form 2 when both copies of their subheader say so.
sector_verdict cd_check_sector(uint8_t* sector, int mode);

// The bytes of a sector of the mode up to its EDC's end: all that
// cd_check_edc reads.
inline constexpr uint32_t cd_edc_end(int mode) { return mode == 1 ? 2068 : 2076; }

// The verdict of the sector's EDC alone, its parity unread: unchecked, sound,
// or damaged for a sector cd_check_sector may yet mend.
sector_verdict cd_check_edc(uint8_t* sector, int mode);
