// Game file names as discs record them: the name asked for exactly, else one
// that differs from it only in case, an ISO 9660 version suffix ("RESULT.PRG;1")
// or the dot that ends a name without extension ("COMMON.;1").
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

// Chooses among the names of one directory: the exact name, else the least
// (in byte order) of the loose matches.
class name_choice {
public:
  explicit name_choice(std::string_view wanted) : wanted_(wanted) {}

  // Looks at one name; true when it becomes the choice (so far).
  bool consider(std::string_view name);

  bool found() const { return found_; }
  bool exact() const { return exact_; }
  std::string_view chosen() const { return std::string_view(chosen_, chosen_length_); }

private:
  std::string_view wanted_;
  // Names of directory entries are at most 255 bytes: a fixed copy needs no allocation.
  char chosen_[255];
  size_t chosen_length_ = 0;
  bool found_ = false;
  bool exact_ = false;
};

// The entry of the host directory dir, other than a directory, that
// name_choice takes for name; an empty path when there is none. When dir
// cannot be read whole, also an empty path, with *unreadable set when given.
std::filesystem::path choose_in_directory(const std::filesystem::path& dir, std::string_view name,
                                          bool* unreadable = nullptr);
