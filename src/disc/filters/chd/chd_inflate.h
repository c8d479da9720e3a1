// Inflating the raw deflate streams of CHD hunks (cdzl, cdfl's subcode and the
// generic zlib codec), whose decoded size is known: libdeflate's whole-buffer
// decoder where the build has it, zlib's otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class chd_inflater {
public:
  chd_inflater();
  ~chd_inflater();
  chd_inflater(const chd_inflater&) = delete;
  chd_inflater& operator=(const chd_inflater&) = delete;

  // False when memory ran out for the decoder's state.
  bool ready() const { return engine_ != nullptr; }

  // Inflates the length bytes at in, a raw deflate stream that must decode to
  // exactly size bytes, into out; false when it is damaged or decodes to
  // another length.
  bool exact(const uint8_t* in, size_t length, uint8_t* out, size_t size);

private:
  struct engine;
  struct release {
    void operator()(engine* e) const;
  };
  std::unique_ptr<engine, release> engine_;
};
