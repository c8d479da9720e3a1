/*
 * Gives fuzz runs their files, their captured console text and the checks on what was written.
 * Bytes from the fuzzer become a set of named files through carve_disc, and encode_disc goes the
 * other way; both take file names and index order from entry_files, so the two must change
 * together. Broken expectations and failed setup end the process through fail, whereas bmp_defect
 * returns its finding as text for the caller to report.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fuzz_support {

void fail(const char* format, ...) {
  // abort need not flush stdio buffers, so pending output is pushed out first. While a
  // stdout_capture lives, that text goes into its file; the complaint goes to stderr and stays
  // visible.
  std::fflush(stdout);
  va_list args;
  va_start(args, format);
  std::fputs("fuzz check failed: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

namespace {

// A mkdtemp/mkstemp template in the system's temporary folder.
std::vector<char> temp_template(const char* tag) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) fail("no temporary folder");
  const std::string pattern = (base / ("tesk-fuzz-" + std::string(tag) + "-XXXXXX")).string();
  // mkdtemp and mkstemp overwrite the X characters in place, so they need a writable buffer with
  // its own terminating NUL.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return name;
}

}  // namespace

scratch_dir::scratch_dir(const char* tag) {
  std::vector<char> name = temp_template(tag);
  if (::mkdtemp(name.data()) == nullptr) fail("cannot create %s", name.data());
  path_ = name.data();
}

std::vector<std::string> scratch_dir::entries() const {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path_.c_str());
  if (dir == nullptr) fail("cannot list %s", path_.c_str());
  while (const dirent* entry = ::readdir(dir)) {
    // Without this test clear would try to unlink the folder itself and its parent, and an empty
    // folder would not compare equal to an empty list.
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  }
  ::closedir(dir);
  // readdir gives no particular order; sorting lets callers compare the result directly with a
  // sorted list.
  std::sort(names.begin(), names.end());
  return names;
}

// The names are collected before the first unlink, so the folder does not change while it is being
// listed. A subfolder would make unlink fail and end the run.
void scratch_dir::clear() const {
  // The targets create plain files only.
  for (const std::string& name : entries()) {
    if (::unlink((*this / name).c_str()) != 0) fail("cannot remove %s", name.c_str());
  }
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create %s", path.c_str());
  // write may accept only part of the data, so the rest is offered again. With size 0 the loop is
  // skipped and an empty file remains.
  while (size > 0) {
    ssize_t done = ::write(fd, data, size);
    if (done <= 0) fail("cannot write %s", path.c_str());
    data += done;
    size -= static_cast<size_t>(done);
  }
  ::close(fd);
}

namespace {

uint32_t get16(const uint8_t* at) { return at[0] | uint32_t{at[1]} << 8; }
uint32_t get32(const uint8_t* at) { return get16(at) | get16(at + 2) << 16; }

}  // namespace

std::string bmp_defect(const std::string& path, bmp_header* header) {
  struct stat st;
  // lstat does not follow links, so a symbolic link is reported as not regular even when it points
  // to a good picture.
  if (::lstat(path.c_str(), &st) != 0) return "missing";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  uint8_t head[54];
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot be opened";
  ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof head)) return "shorter than its headers";

  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const uint32_t width = get32(head + 18), height = get32(head + 22), bits = get16(head + 28);
  if (head[0] != 'B' || head[1] != 'M') return "no BM signature";
  if (get32(head + 14) != 40 || get16(head + 26) != 1 || get32(head + 30) != 0)
    return "bad information header";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return "bad bit count";
  // Height is a signed field in the format; values above 0x7FFFFFFF are negative heights, meaning
  // rows stored top down, and are refused here.
  if (width == 0 || height == 0 || height > 0x7FFFFFFF) return "bad size";
  // Four bytes for each of the 2^bits colours: 64 bytes at 4 bits, 1024 at 8. Pictures of 24 bits
  // carry no table.
  const uint64_t table = bits == 24 ? 0 : 4u << bits;
  // Rows are padded to whole 4-byte units: 5 dots at 8 bits are 40 bits, (40 + 31) / 32 = 2 units,
  // so 8 bytes.
  const uint64_t row = (uint64_t{width} * bits + 31) / 32 * 4;
  const uint64_t image = row * height;
  if (get32(head + 10) != 54 + table) return "dot data offset does not fit the colour table";
  if (get32(head + 34) != image) return "image size field does not fit width and height";
  if (get32(head + 2) != 54 + table + image) return "file size field does not fit the picture";
  if (size != 54 + table + image) return "file is not as long as its header says";
  if (header != nullptr) *header = bmp_header{width, height, static_cast<uint16_t>(bits)};
  return "";
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open %s", path.c_str());
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) fail("cannot read %s", path.c_str());
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  return bytes;
}

stdout_capture::stdout_capture() {
  // Text buffered before the capture must leave for the old destination now, or it would turn up
  // in the captured output.
  std::fflush(stdout);
  std::vector<char> path = temp_template("out");
  file_ = ::mkstemp(path.data());
  if (file_ < 0) fail("cannot create %s", path.data());
  ::unlink(path.data());
  saved_ = ::dup(1);
  if (saved_ < 0 || ::dup2(file_, 1) < 0) fail("cannot redirect standard output");
}

stdout_capture::~stdout_capture() {
  // The flush must come before descriptor 1 is restored; otherwise captured text still in the
  // buffer would reach the real standard output.
  std::fflush(stdout);
  ::dup2(saved_, 1);
  ::close(saved_);
  ::close(file_);
}

std::string stdout_capture::text() {
  std::fflush(stdout);
  std::string out;
  char buf[4096];
  off_t at = 0;
  for (;;) {
    // Descriptor 1 and file_ share one file position after dup2. pread takes its own offset and
    // leaves that position alone, so later output is still appended, and each call to text returns
    // everything since the start.
    ssize_t n = ::pread(file_, buf, sizeof buf, at);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return out;
}

std::vector<std::string> done_names(const std::string& console) {
  static const std::string kDone = "done > ";
  std::vector<std::string> names;
  size_t at = 0;
  while ((at = console.find(kDone, at)) != std::string::npos) {
    // The search finds the marker anywhere, so this makes sure it opens a line and was not printed
    // behind unfinished text.
    if (at > 0 && console[at - 1] != '\n') fail("done line text inside another line");
    at += kDone.size();
    size_t end = console.find('\n', at);
    if (end == std::string::npos) fail("done line without a line end");
    names.push_back(console.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

namespace {

// Carved files end at this size, which holds every read of the jobs.
constexpr size_t kMaxCarvedFile = size_t{1} << 19;
constexpr size_t kRecordHead = 7;  // index, 3-byte offset, 3-byte length
// Zero runs at least this long are left out of encoded files.
constexpr size_t kZeroGap = 64;

uint32_t get24(const uint8_t* at) { return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16; }

void put24(std::vector<uint8_t>* out, size_t value) {
  for (int i = 0; i < 3; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

// The position in these lists is the index stored in records, so reordering or inserting names
// changes what existing inputs mean.
const std::vector<std::string>& entry_files(int entry) {
  static const std::vector<std::string> kFiles[4] = {
      {"RESULT.PRG", "RESULT1.PNB", "RESULT1.SCB", "RESULT2.PNB", "RESULT2.SCB", "RESULT3.PNB",
       "RESULT3.SCB", "RESULT4.PNB", "RESULT4.SCB"},
      {"CHANGE.PRG", "CHANGE1.PNB", "CHANGE1.SCB", "CHANGE2.PNB", "CHANGE2.SCB", "CHANGE3.PNB",
       "CHANGE3.SCB", "CHANGE4.PNB", "CHANGE4.SCB"},
      {"TITLE.PRG", "TITLEE.PNB", "TITLEE.SCB", "TITLEJ.PNB", "TITLEJ.SCB", "COMMON.DAT",
       "ENDING.PNB", "ENDING.SCB"},
      {"MENUEN.PRG", "MENUEN.BIN", "MENUEN.CGB", "COMMON.DAT", "MENUBK2.BIN", "SAVE.SCB",
       "SAVE.CGB"},
  };
  if (entry < 1 || entry > 4) fail("no menu entry %d", entry);
  return kFiles[entry - 1];
}

// Example: the bytes 02, 09, 04 00 00, 02 00 00, AA BB choose entry 3, which has 8 files. Index 9
// % 8 = 1 is TITLEE.PNB, and offset 4 with length 2 makes it four zeros, then AA BB. Where records
// overlap, the later one wins; empty input gives entry 1 without files.
carved_disc carve_disc(const uint8_t* data, size_t size) {
  carved_disc disc;
  if (size == 0) return disc;
  disc.entry = 1 + data[0] % 4;
  const std::vector<std::string>& names = entry_files(disc.entry);
  std::vector<std::vector<uint8_t>> files(names.size());
  std::vector<bool> present(names.size(), false);
  for (size_t at = 1; at + kRecordHead <= size;) {
    const size_t index = data[at] % names.size();
    const size_t offset = std::min<size_t>(get24(data + at + 1), kMaxCarvedFile);
    size_t length = get24(data + at + 4);
    at += kRecordHead;
    // Neither subtraction can wrap: the loop condition guarantees the record head lies within the
    // input, and offset was already cut to kMaxCarvedFile.
    length = std::min({length, size - at, kMaxCarvedFile - offset});
    std::vector<uint8_t>& file = files[index];
    if (file.size() < offset + length) file.resize(offset + length);
    if (length > 0) std::memcpy(file.data() + offset, data + at, length);
    // Set even for length 0, so a record without bytes can create an empty file or extend one with
    // zeros.
    present[index] = true;
    at += length;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (present[i]) disc.files.push_back({names[i], std::move(files[i])});
  }
  return disc;
}

std::vector<uint8_t> encode_disc(int entry, const std::vector<carved_file>& files) {
  const std::vector<std::string>& names = entry_files(entry);
  std::vector<uint8_t> out{static_cast<uint8_t>(entry - 1)};
  auto record = [&](size_t index, const uint8_t* bytes, size_t offset, size_t length) {
    out.push_back(static_cast<uint8_t>(index));
    put24(&out, offset);
    put24(&out, length);
    out.insert(out.end(), bytes, bytes + length);
  };
  for (const carved_file& carved : files) {
    const size_t i =
        static_cast<size_t>(std::find(names.begin(), names.end(), carved.name) - names.begin());
    if (i == names.size()) fail("menu entry %d reads no %s", entry, carved.name.c_str());
    const std::vector<uint8_t>& file = carved.bytes;
    // Anything beyond the limit is dropped, as carve_disc could not restore it. The limit also
    // keeps offsets and lengths within three bytes.
    const size_t size = std::min(file.size(), kMaxCarvedFile);
    // One record for each stretch between long zero runs, and an empty one
    // at the end that gives the file its full size.
    size_t begin = 0;
    // Example: a 5, 100 zeros and a 7. The first stretch stops at end = 65 with zeros = 64 and is
    // recorded as one byte at offset 0; the next pass skips to 101 and records one byte there.
    // Shorter zero runs inside a stretch stay in its record.
    while (begin < size) {
      while (begin < size && file[begin] == 0) ++begin;
      size_t end = begin, zeros = 0;
      while (end < size && zeros < kZeroGap) {
        zeros = file[end] == 0 ? zeros + 1 : 0;
        ++end;
      }
      if (begin < end) record(i, file.data() + begin, begin, end - zeros - begin);
      begin = end;
    }
    // Trailing zeros were left out above, so this restores the length; it also keeps an empty or
    // all-zero file present.
    record(i, file.data(), size, 0);
  }
  return out;
}

}  // namespace fuzz_support
