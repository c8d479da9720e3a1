// ECM files: a disc image with the parts of each sector that can be computed
// again (sync, header mode, EDC, ECC) left out, served as the original bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "disc/sectors/image_bytes.h"

// Bytes that start every ECM file ("ECM" and a zero; a 1 in its place marks
// an incompatible later format).
inline constexpr uint8_t kEcmMagic[4] = {'E', 'C', 'M', 0};

// The decoded stream of the ECM file, indexed by one forward pass over its
// record headers that goes only as far as reads (or the stream's size) need;
// damage found on the way fails the reads that reach it. nullptr with *why
// set when the file's end or first records are damaged. With verify, the
// whole stream is indexed and decoded at once and its checksum compared too.
std::unique_ptr<image_bytes> open_ecm(std::unique_ptr<image_bytes> file, bool verify, reason* why);
