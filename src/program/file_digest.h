// The SHA-256 of a file, for the report and the checksum lists; a build
// without its library (libmd) has none.
#pragma once

#include <string>

// Whether this build can hash files.
bool sha256_built_in();

// The package that brings the hashing library, named when it is missing.
inline constexpr const char* kSha256Package = "libmd-dev";

// The SHA-256 of the file at path (UTF-8), in lower-case hexadecimal; false
// when it cannot be read or the build has no hashing.
bool file_sha256(const std::string& path, std::string* hex);
