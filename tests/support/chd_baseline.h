// The plain forms of the CHD reader's checks, one byte and one parity chain
// at a time: the tests' oracle for the table-driven ones, which the
// benchmarks compare against.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the sync pattern and the P and Q parity of the 2352-byte raw sector,
// as cd_restore_parity does.
void baseline_restore_sector(uint8_t* sector);

// CRC-16/CCITT-FALSE, a bit at a time, as chd_crc16.
uint16_t baseline_crc16(const uint8_t* data, size_t length);
