// tesk-floor: the least that a whole run of the tool must do. It reads the
// given stretches of the input files and writes files of the given sizes, in
// one process and in the order given, with nothing in between; the whole-run
// benchmark times the tool against it.
//
//   tesk-floor [-s] [-r FILE OFFSET LENGTH | -w FILE SIZE | -d DIR]...
//
// -r reads up to LENGTH bytes of FILE from OFFSET; -w creates or truncates
// FILE and writes SIZE bytes into it; -d makes the folder DIR with its
// parents (a whole set's subfolders). With -s (first) every -w goes the way
// the tool writes a picture instead: into a new file, created exclusively
// under a temporary name in FILE's folder, that is renamed over FILE once
// written; the floor of a run that must never leave a partial file. Exit
// status 0, or 1 with a message on standard error when an argument is wrong
// or a file cannot be opened.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct step {
  bool folder;
  bool write;
  const char* path;
  long offset;
  size_t size;
};

bool parse_number(const char* text, unsigned long long* value) {
  char* end = nullptr;
  *value = std::strtoull(text, &end, 10);
  return *text != '\0' && *end == '\0';
}

int usage() {
  std::fprintf(stderr,
               "usage: tesk-floor [-s] [-r FILE OFFSET LENGTH | -w FILE SIZE | -d DIR]...\n");
  return 1;
}

// The temporary name of the n-th staged file beside path, as long as the
// tool's own.
std::string temporary_name(const char* path, unsigned long n) {
  std::string name(path);
  const size_t slash = name.find_last_of('/');
  name.erase(slash == std::string::npos ? 0 : slash + 1);
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".tesk-%lu-%lu.tmp", 100000ul, n);
  return name + suffix;
}

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

}  // namespace

int main(int argc, char** argv) {
  std::vector<step> steps;
  size_t largest = 1;
  const bool staged = argc > 1 && std::strcmp(argv[1], "-s") == 0;
  for (int i = staged ? 2 : 1; i < argc;) {
    if (std::strcmp(argv[i], "-d") == 0) {
      if (i + 1 >= argc) return usage();
      steps.push_back({true, false, argv[i + 1], 0, 0});
      i += 2;
      continue;
    }
    const bool write = std::strcmp(argv[i], "-w") == 0;
    if (!write && std::strcmp(argv[i], "-r") != 0) return usage();
    const int needed = write ? 2 : 3;
    if (i + needed >= argc) return usage();
    unsigned long long offset = 0;
    unsigned long long size = 0;
    if (write ? !parse_number(argv[i + 2], &size)
              : !parse_number(argv[i + 2], &offset) || !parse_number(argv[i + 3], &size))
      return usage();
    steps.push_back(
        {false, write, argv[i + 1], static_cast<long>(offset), static_cast<size_t>(size)});
    if (size > largest) largest = static_cast<size_t>(size);
    i += needed + 1;
  }

  // One buffer serves every step, as large as the largest of them.
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[largest]);
  if (buffer == nullptr) {
    std::fprintf(stderr, "tesk-floor: out of memory\n");
    return 1;
  }
  unsigned long staged_count = 0;
  for (const step& s : steps) {
    if (s.folder) {
      std::error_code ec;
      std::filesystem::create_directories(s.path, ec);
      if (ec) {
        std::fprintf(stderr, "tesk-floor: cannot make %s\n", s.path);
        return 1;
      }
      continue;
    }
    const std::string temporary = staged && s.write ? temporary_name(s.path, staged_count++) : "";
    const char* name = temporary.empty() ? s.path : temporary.c_str();
    file_ptr file(std::fopen(name, !s.write ? "rb" : staged ? "wbx" : "wb"));
    if (file == nullptr) {
      std::fprintf(stderr, "tesk-floor: cannot open %s\n", name);
      return 1;
    }
    if (s.write) {
      std::fwrite(buffer.get(), 1, s.size, file.get());
    } else if (std::fseek(file.get(), s.offset, SEEK_SET) == 0) {
      std::fread(buffer.get(), 1, s.size, file.get());
    }
    if (!temporary.empty()) {
      file.reset();
      if (std::rename(name, s.path) != 0) {
        std::fprintf(stderr, "tesk-floor: cannot rename %s\n", name);
        return 1;
      }
    }
  }
  return 0;
}
