// The parts of a raw CD data sector that follow from the rest: the sync
// pattern, the EDC and the P and Q parity (ECC). CHD codecs and ECM files
// leave them out; readers compute them again.
#pragma once

#include <cstddef>
#include <cstdint>

// The layout of the P and Q parity (a product code): the bytes from 12 on as
// rows of 86. P codewords run down the 86 columns of the first 24 rows, their
// two parity bytes in rows 24 and 25; Q codewords along 52 diagonals of 43
// bytes through all 26 rows, their two parity bytes after the rows.
namespace cd_product_code {
inline constexpr int kRow = 86, kRows = 26;
inline constexpr int kPRows = 24, kPColumns = 86;
inline constexpr int kQDiagonals = 52, kQLength = 43;
}  // namespace cd_product_code

inline constexpr uint8_t kCdSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// Writes the sync pattern and the P and Q parity of the 2352-byte raw sector
// (mode 1 or mode 2 form 1) from its header, data and EDC.
void cd_restore_parity(uint8_t* sector);

// The EDC of length bytes continued from edc (0 to begin): the CD's 32-bit
// cyclic code, least significant bit first.
uint32_t cd_edc(uint32_t edc, const uint8_t* data, size_t length);

// The layout a raw sector's codes are made for.
enum class cd_sector_form { mode1, mode2_form1, mode2_form2 };

// Rebuilds the 2352-byte raw sector of the form given from its header (bytes
// 12..15) and payload: mode 1 takes its user data at 16, mode 2 its subheader
// at 16 and data at 24. Writes the sync, the EDC and, but for form 2, the
// parity. The form is the caller's: a subheader's submode may say otherwise.
void cd_rebuild_sector(uint8_t* sector, cd_sector_form form);
