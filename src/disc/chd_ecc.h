// The parts of a raw CD data sector that a CHD codec may leave out because
// they follow from the rest: the sync pattern and the P and Q parity.
#pragma once

#include <cstdint>

// Writes the sync pattern and the P and Q parity of the 2352-byte raw sector
// (mode 1 or mode 2 form 1) from its header and data.
void chd_restore_sector(uint8_t* sector);
