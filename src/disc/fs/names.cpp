#include "disc/fs/names.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "common/ascii.h"
#include "platform/path_text.h"

namespace {

// The name less a version suffix (";" and digits) and a trailing dot.
std::string_view plain_name(std::string_view name) {
  size_t semi = name.rfind(';');
  if (semi != std::string_view::npos && semi + 1 < name.size() &&
      std::all_of(name.begin() + static_cast<std::ptrdiff_t>(semi) + 1, name.end(),
                  [](char c) { return ascii_is_digit(c); }))
    name = name.substr(0, semi);
  if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
  return name;
}

}  // namespace

bool name_choice::consider(std::string_view name) {
  if (exact_ || name.size() > sizeof chosen_) return false;
  const bool is_exact = name == wanted_;
  if (!is_exact && !ascii_equal_folded(plain_name(name), wanted_)) return false;
  if (!is_exact && found_ && !(name < chosen())) return false;
  std::memcpy(chosen_, name.data(), name.size());
  chosen_length_ = name.size();
  found_ = true;
  exact_ = is_exact;
  return true;
}

std::filesystem::path choose_in_directory(const std::filesystem::path& dir, std::string_view name,
                                          bool* unreadable) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto failed = [unreadable]() {
    if (unreadable != nullptr) *unreadable = true;
    return fs::path();
  };
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return failed();
  name_choice choice(name);
  // The entry's own path is kept: its name is only spelt in narrow text for
  // the comparison.
  fs::path chosen;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return failed();
    std::error_code type_ec;
    if (it->is_directory(type_ec)) continue;
    if (choice.consider(platform_path_text(it->path().filename()))) chosen = it->path();
  }
  // A failed step ends the iteration as the end would.
  return ec ? failed() : chosen;
}
