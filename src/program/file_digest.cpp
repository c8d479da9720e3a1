/*
 * Hashes a file in 64 KiB pieces, so memory use does not grow with the file; without TESK_LIBMD
 * both functions just return false.
 */
#include "program/file_digest.h"

#include <fstream>
#include <vector>

#include "platform/path_text.h"

#ifdef TESK_LIBMD
#include <sha2.h>
#endif

bool sha256_built_in() {
#ifdef TESK_LIBMD
  return true;
#else
  return false;
#endif
}

bool file_sha256(const std::string& path, std::string* hex) {
#ifdef TESK_LIBMD
  std::ifstream in(platform_path(path), std::ios::binary);
  if (!in) return false;
  SHA2_CTX context;
  SHA256Init(&context);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<size_t>(in.gcount());
    // The last read usually falls short and ends the loop, yet its got bytes still count.
    SHA256Update(&context, reinterpret_cast<const uint8_t*>(buffer.data()), got);
  }
  // Reaching the end sets the fail bit too, so only bad tells a read error.
  if (in.bad()) return false;
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256Final(digest, &context);
  static constexpr char kDigits[] = "0123456789abcdef";
  hex->clear();
  for (uint8_t b : digest) {
    hex->push_back(kDigits[b >> 4]);
    hex->push_back(kDigits[b & 15]);
  }
  return true;
#else
  (void)path;
  (void)hex;
  return false;
#endif
}
