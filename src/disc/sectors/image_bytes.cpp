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
    if (length != 0) std::memcpy(out, bytes_.data() + position, length);
    return true;
  }
  const reason& why() const override { return why_; }

private:
  std::vector<uint8_t> bytes_;
  reason why_;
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
