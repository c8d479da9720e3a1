// Runs the Pillow reader script tests/support/read_picture.py through the
// system's Python and decodes what it prints.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Why Pillow cannot read pictures back here (said at configure time as well);
// nullptr when it can.
const char* pillow_missing();

// Reads path, which must be a file of format ("BMP" or "PNG"); output gets
// what the reader printed. False, with its output or the reason in error when
// given, if it did not succeed.
bool run_pillow_reader(const char* format, const std::filesystem::path& path, std::string* output,
                       std::string* error);

// Decodes hexadecimal text (two digits a byte); false on any other character
// or an odd length.
bool decode_hex(const std::string& hex, std::vector<uint8_t>* bytes);

}  // namespace testing_support
