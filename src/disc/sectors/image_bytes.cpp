/*
 * Three sources of image bytes behind one interface: an open host file, a buffer in memory, and a
 * view of another image. The first two check each read against their size before copying and note
 * a reason when it fails; the view passes its calls to the image it refers to. The functions at
 * the end build them and return nullptr when memory runs out.
 */
#include "disc/sectors/image_bytes.h"

#include <cstring>
#include <new>

#include "platform/host_file.h"

namespace {

class host_bytes final : public image_bytes {
public:
  explicit host_bytes(std::unique_ptr<host_file> file) : file_(std::move(file)) {}
  uint64_t size() const override { return file_->size(); }
  bool read(uint64_t position, void* out, size_t length) override {
    // Subtracting keeps position + length from wrapping round. With size 100, position 90 and
    // length 20, 20 > 10 refuses the read; position 100 with length 0 passes.
    if (position > file_->size() || length > file_->size() - position) {
      why_ = reason_id::image_cut_off;
      return false;
    }
    size_t got = 0;
    if (!file_->read_at(position, out, length, &got)) {
      why_ = reason_id::image_unreadable;
      return false;
    }
    // Shorter now than when it was opened.
    if (got != length) why_ = reason_id::image_cut_off;
    return got == length;
  }
  const reason& why() const override { return why_; }

private:
  std::unique_ptr<host_file> file_;
  // Set by failures only: a later successful read leaves the earlier reason in place.
  reason why_;
};

class memory_bytes final : public image_bytes {
public:
  explicit memory_bytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  bool read(uint64_t position, void* out, size_t length) override {
    if (position > bytes_.size() || length > bytes_.size() - position) {
      why_ = reason_id::image_cut_off;
      return false;
    }
    // An empty vector's data() may be null, which memcpy must not be given even for no bytes.
    if (length != 0) std::memcpy(out, bytes_.data() + position, length);
    return true;
  }
  const reason& why() const override { return why_; }

private:
  std::vector<uint8_t> bytes_;
  reason why_;
};

// Holds a reference and owns nothing, so the image must outlive this object. Reasons are the
// image's own, including those left by reads made on it directly.
class borrowed_bytes final : public image_bytes {
public:
  explicit borrowed_bytes(image_bytes& image) : image_(image) {}
  uint64_t size() const override { return image_.size(); }
  // Forwarded because the inherited version asks for size(), which can make an image read through
  // itself to the end.
  bool holds(uint64_t end) override { return image_.holds(end); }
  bool read(uint64_t position, void* out, size_t length) override {
    return image_.read(position, out, length);
  }
  bool read_pieces(uint64_t position, uint32_t stride, uint32_t piece, uint64_t count,
                   uint8_t* out) override {
    return image_.read_pieces(position, stride, piece, count, out);
  }
  bool makes_codes(uint64_t position) override { return image_.makes_codes(position); }
  const reason& why() const override { return image_.why(); }
  reason_id ended_by() const override { return image_.ended_by(); }
  bool read_ahead(uint64_t position, uint64_t length) override {
    return image_.read_ahead(position, length);
  }

private:
  image_bytes& image_;
};

}  // namespace

std::unique_ptr<image_bytes> open_host_image_bytes(const std::filesystem::path& path) {
  std::unique_ptr<host_file> file = host_file::open(path);
  if (file == nullptr) return nullptr;
  return std::unique_ptr<image_bytes>(new (std::nothrow) host_bytes(std::move(file)));
}

std::unique_ptr<image_bytes> memory_image_bytes(std::vector<uint8_t> bytes) {
  return std::unique_ptr<image_bytes>(new (std::nothrow) memory_bytes(std::move(bytes)));
}

std::unique_ptr<image_bytes> borrowed_image_bytes(image_bytes& image) {
  return std::unique_ptr<image_bytes>(new (std::nothrow) borrowed_bytes(image));
}
