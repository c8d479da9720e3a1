// Runs the Pillow reader scripts beside this file through the system's
// Python and decodes what they print.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Runs tests/support/<script> on path; output gets what it printed. False,
// with the output or the reason in error when given, if it did not succeed.
bool run_pillow_reader(const char* script, const std::filesystem::path& path, std::string* output,
                       std::string* error);

// Decodes hexadecimal text (two digits a byte); false on any other character
// or an odd length.
bool decode_hex(const std::string& hex, std::vector<uint8_t>* bytes);

}  // namespace testing_support
