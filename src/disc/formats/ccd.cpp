/*
 * Reads a CloneCD descriptor, a text of [section] and key=value lines, and works out where its
 * tracks lie in the .img beside it. read_descriptor sorts the text into sections, checks their
 * number and fills one toc_entry for each [Entry n]. ccd_track picks the first data track and its
 * end from those entries. ccd_tracks calls it first, for its checks and the image's path, then
 * reads the descriptor again to list the first session's tracks. Sector numbers become byte
 * positions at 2352 bytes a sector, and the two format tables at the end tie this to the disc
 * formats.
 */
#include "disc/formats/ccd.h"

#include <map>
#include <vector>

#include "common/ascii.h"
#include "disc/formats/beside.h"
#include "disc/formats/data_file.h"
#include "disc/formats/track_layout.h"

namespace {

// Reads the whole of a small descriptor (at most limit bytes) into text; false
// when it is larger or cannot be read.
bool read_whole(image_bytes& file, uint64_t limit, std::string* text) {
  // Checked before the text is allocated, so the file's size cannot ask for more than limit bytes.
  if (file.size() > limit) return false;
  text->assign(static_cast<size_t>(file.size()), '\0');
  return text->empty() || file.read(0, text->data(), text->size());
}

constexpr uint64_t kMaxText = 1u << 20;
constexpr uint32_t kMaxEntries = 1000;  // Q entries of the lead-in: a few per track
constexpr uint32_t kStride = 2352;
constexpr long long kControlData = 0x04;
constexpr int kLeadOut = 0xA2;

// The lines of the text, split at CR and LF, with spaces trimmed.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    // Takes one line break character at a time: CR LF leaves an empty line between the two, which
    // is dropped below.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// A decimal or (with 0x) hexadecimal number, with an optional minus sign.
bool parse_number(std::string_view text, long long* value) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Counted without sign and prefix. Ten hexadecimal digits stay below 2^40, so v cannot overflow.
  if (text.empty() || text.size() > 10) return false;
  long long v = 0;
  for (char c : text) {
    int digit;
    if (ascii_is_digit(c))
      digit = c - '0';
    else if (base == 16 && ascii_lower(c) >= 'a' && ascii_lower(c) <= 'f')
      digit = ascii_lower(c) - 'a' + 10;
    else
      return false;
    v = v * base + digit;
  }
  *value = negative ? -v : v;
  return true;
}

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

struct toc_entry {
  long long session = -1, point = -1, control = -1, plba = -1;
};

}  // namespace

// Skips a UTF-8 byte order mark, then spaces and line breaks, and compares without regard to case.
bool ccd_has_signature(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty() && (text[0] == ' ' || text[0] == '\r' || text[0] == '\n'))
    text.remove_prefix(1);
  return text.size() >= 9 && ascii_equal_folded(text.substr(0, 9), "[CloneCD]");
}

namespace {

// A descriptor read: its sections by folded name, their keys by folded name
// (views into text), and the TOC entries.
struct ccd_descriptor {
  // The values in sections are views into this string, so it must not change or move once they are
  // filled in; callers keep the descriptor in place and pass a pointer to it.
  std::string text;
  std::map<std::string, std::map<std::string, std::string_view>> sections;
  std::vector<toc_entry> entries;

  // section and key must be given in lower case, as the maps hold them. False when either is
  // missing or the value is no number, and *value is then left as it was.
  bool number(const std::string& section, const char* key, long long* value) const {
    const auto s = sections.find(section);
    if (s == sections.end()) return false;
    const auto k = s->second.find(key);
    return k != s->second.end() && parse_number(k->second, value);
  }
};

probe read_descriptor(image_bytes& ccd, ccd_descriptor* d, reason* why) {
  std::string& text = d->text;
  if (!read_whole(ccd, kMaxText, &text)) return refuse_as(why, reason_id::ccd_too_large);
  auto& sections = d->sections;
  // Stays valid while sections are added, since a std::map does not move its elements.
  std::map<std::string, std::string_view>* current = nullptr;
  uint32_t entry_sections = 0;
  for (std::string_view line : text_lines(text)) {
    if (line.front() == '[') {
      if (line.back() != ']') return refuse_as(why, reason_id::ccd_section_line);
      const std::string name = folded(line.substr(1, line.size() - 2));
      if (name.rfind("entry ", 0) == 0 && ++entry_sections > kMaxEntries)
        return refuse_as(why, reason_id::ccd_too_many_entries);
      // A repeated section name goes on filling the same map, where a later key replaces an
      // earlier one.
      current = &sections[name];
      continue;
    }
    const size_t eq = line.find('=');
    if (current == nullptr || eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string_view value = line.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    (*current)[folded(key)] = value;
  }
  const auto number = [d](const std::string& section, const char* key, long long* value) {
    return d->number(section, key, value);
  };
  if (sections.count("clonecd") == 0 || sections.count("disc") == 0)
    return refuse_as(why, reason_id::ccd_no_section);
  long long toc_entries = 0, scrambled = 0;
  // Repeated entries are counted too: two [Entry 0] sections with TocEntries=2 pass here, but the
  // loop below then finds no "entry 1" and refuses the file.
  if (!number("disc", "tocentries", &toc_entries) || toc_entries != entry_sections)
    return refuse_as(why, reason_id::ccd_entry_count);
  // The key may be absent; only a number other than 0 refuses the disc.
  if (number("disc", "datatracksscrambled", &scrambled) && scrambled != 0)
    return refuse_as(why, reason_id::data_scrambled);
  std::vector<toc_entry>& entries = d->entries;
  entries.resize(entry_sections);
  for (uint32_t i = 0; i < entry_sections; ++i) {
    // Entries must be numbered from 0 without a gap, and each needs all four keys.
    const std::string name = "entry " + std::to_string(i);
    toc_entry& e = entries[i];
    if (!number(name, "session", &e.session) || !number(name, "point", &e.point) ||
        !number(name, "control", &e.control) || !number(name, "plba", &e.plba))
      return refuse_as(why, reason_id::ccd_entry_number);
  }
  return probe::found;
}

}  // namespace

probe ccd_track(image_bytes& ccd, const std::filesystem::path& path, track_place* place,
                reason* why) {
  ccd_descriptor d;
  const probe read = read_descriptor(ccd, &d, why);
  if (read != probe::found) return read;
  const std::vector<toc_entry>& entries = d.entries;
  // The lowest track of the first session, the first data track, and what ends it.
  const toc_entry* first = nullptr;
  const toc_entry* data = nullptr;
  for (const toc_entry& e : entries) {
    // Leaves track numbers only; points such as the lead-out's 0xA2 (162) are above 99.
    if (e.point < 1 || e.point > 99) continue;
    if (e.session == 1 && (first == nullptr || e.point < first->point)) first = &e;
    // The lowest session wins, then the lowest track number, whatever the order of the entries in
    // the file.
    if ((e.control & kControlData) != 0 && (data == nullptr || e.session < data->session ||
                                            (e.session == data->session && e.point < data->point)))
      data = &e;
  }
  if (data == nullptr) return refuse_as(why, reason_id::ccd_no_data_track);
  if (data->session != 1) return refuse_as(why, reason_id::track_later_session);
  // The same entry in both means that the disc opens with its data track, which must then start at
  // sector 0.
  if (data == first && data->plba != 0) return refuse_as(why, reason_id::first_track_not_lba_0);
  if (data->plba < 0) return refuse_as(why, reason_id::track_before_lba_0);
  long long end = -1;
  for (const toc_entry& e : entries) {
    if (e.session != 1) continue;
    const bool later_track = e.point > data->point && e.point <= 99;
    // Keeps the nearest start after the data track. With data at 0, track 2 at 20000 and the
    // lead-out at 30000, end goes to 20000 in whichever order they come.
    if ((later_track || e.point == kLeadOut) && e.plba > data->plba && (end < 0 || e.plba < end))
      end = e.plba;
  }
  const std::filesystem::path image = sibling_with_extension(path, ".img");
  if (image.empty()) return refuse_as(why, reason_id::ccd_no_img);
  // The count stays 0 when nothing marks the end. A data track at PLBA 20000 that ends at 30000
  // gives 10000 sectors from byte 20000 * 2352 = 47040000.
  const uint64_t count = end > 0 ? static_cast<uint64_t>(end - data->plba) : 0;
  *place = {image, static_cast<uint64_t>(data->plba) * kStride, kStride, count, 0};
  return probe::found;
}

probe ccd_tracks(image_bytes& ccd, const std::filesystem::path& path,
                 std::vector<listed_track>* tracks, reason* why) {
  track_place data;
  const probe kind = ccd_track(ccd, path, &data, why);
  if (kind != probe::found) return kind;
  // ccd_track hands back only the data track, so the text is read again for the other entries and
  // the [TRACK n] sections. by_point holds pointers into d.entries, which must not be resized
  // after this.
  ccd_descriptor d;
  read_descriptor(ccd, &d, why);
  // The first session's tracks by number, each from its INDEX 0 when its
  // [TRACK n] section gives one (a stored pregap), else from its entry's
  // PLBA, up to where the next one starts or the lead-out.
  std::map<long long, const toc_entry*> by_point;
  long long lead_out = -1;
  for (const toc_entry& e : d.entries) {
    if (e.session != 1) continue;
    if (e.point == kLeadOut) lead_out = e.plba;
    // emplace keeps the first entry of a track number that comes twice, and the map puts the
    // tracks in order.
    if (e.point >= 1 && e.point <= 99) by_point.emplace(e.point, &e);
  }
  tracks->clear();
  for (const auto& [point, e] : by_point) {
    long long start = e->plba, index0 = -1;
    // INDEX 0 counts only from sector 0 up to the PLBA: 19850 moves a track at 20000 back by 150
    // sectors, while -150 is ignored.
    if (d.number("track " + std::to_string(point), "index 0", &index0) && index0 >= 0 &&
        index0 < start)
      start = index0;
    listed_track t;
    t.number = static_cast<uint32_t>(point);
    t.audio = (e->control & kControlData) == 0;
    // The count waits for the second loop, as it depends on where the next track starts.
    t.place = {data.file, static_cast<uint64_t>(start) * kStride, kStride, 0, 0};
    tracks->push_back(t);
  }
  for (size_t i = 0; i < tracks->size(); ++i) {
    const uint64_t start = (*tracks)[i].place.start / kStride;
    const long long end = i + 1 < tracks->size()
                              ? static_cast<long long>((*tracks)[i + 1].place.start / kStride)
                              : lead_out;
    // A track at 0 before one that starts at 19850 gets 19850 sectors. Without a lead-out, end is
    // -1 for the last track and its count stays 0.
    if (end > static_cast<long long>(start)) (*tracks)[i].place.count = end - start;
  }
  return probe::found;
}

namespace {

constexpr char kCcdExtension[] = ".ccd";
constexpr char kImgExtension[] = ".img";

bool ccd_claims(const format_file& file) {
  // head is not a terminated string, so its length is given; a byte order mark or blanks before
  // the signature use up part of it.
  return ccd_has_signature(std::string_view(reinterpret_cast<const char*>(file.head), kFormatHead));
}

}  // namespace

// A const at namespace scope is local to its source file unless declared extern.
extern const disc_format kCcdFormat = {"CCD/IMG",
                                       ".ccd/.img",
                                       nullptr,
                                       60,
                                       kNamesFiles | kDescriptor,
                                       ccd_claims,
                                       open_described<ccd_track>};
// The .img holds no layout of its own, so this entry goes by the extension and is opened by way of
// the .ccd.
extern const disc_format kImgFormat = {nullptr,
                                       nullptr,
                                       nullptr,
                                       0,
                                       kNamesFiles,
                                       named_as<kImgExtension>,
                                       open_through_descriptor<kCcdExtension>};
