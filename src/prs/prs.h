// PRS blocks: control bits interleaved with data bytes, LZ77 copies within
// the block's own output, ended by a long-copy item whose two bytes are 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/result_codes.h"

// Scans the block at start, which must lie wholly before end. On success
// stores the block's length and its decompressed length (either may be null).
// Returns 0, -501, -504 (copy before the output's start) or -505 (past end,
// or more than 2^30 bytes of output). Never writes anything else.
result_t check_prs(const uint8_t* start, const uint8_t* end, int32_t* compressed_length,
                   int32_t* decompressed_length);

// Decodes a block that check_prs accepted into destination, which holds at
// least the decompressed length. Returns 0 or -501.
result_t dec_prs(const uint8_t* source, uint8_t* destination);

// Upper bound of the block size that enc_prs produces for length input bytes.
size_t enc_prs_bound(size_t length);

// Compresses length bytes into one block at destination (capacity bytes,
// at least enc_prs_bound(length)); stores its size in *written.
// Returns 0, -501 or -503.
result_t enc_prs(const uint8_t* source, size_t length, uint8_t* destination, size_t capacity,
                 size_t* written);
