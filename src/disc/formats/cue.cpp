#include "disc/formats/cue.h"

#include "common/ascii.h"
#include "platform/path_text.h"

namespace {

constexpr uint64_t kFramesPerSecond = 75;

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Splits off the next word of a line: a quoted text, or up to the next space.
bool next_word(std::string_view* line, std::string_view* word) {
  size_t i = 0;
  while (i < line->size() && is_space((*line)[i])) ++i;
  if (i == line->size()) return false;
  size_t begin = i;
  size_t end;
  size_t rest;
  if ((*line)[i] == '"') {
    begin = i + 1;
    end = line->find('"', begin);
    if (end == std::string_view::npos) return false;
    rest = end + 1;
  } else {
    end = begin;
    while (end < line->size() && !is_space((*line)[end])) ++end;
    rest = end;
  }
  *word = line->substr(begin, end - begin);
  line->remove_prefix(rest);
  return true;
}

// A number of one to three decimal digits.
bool small_number(std::string_view text, uint32_t* value) {
  if (text.empty() || text.size() > 3) return false;
  *value = 0;
  for (char c : text) {
    if (!ascii_is_digit(c)) return false;
    *value = *value * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

// A time of mm:ss:ff (75 frames a second) as a count of frames.
bool frames_of(std::string_view text, uint64_t* frames) {
  uint32_t mm, ss, ff;
  size_t first = text.find(':');
  size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  if (!small_number(text.substr(0, first), &mm) ||
      !small_number(text.substr(first + 1, second - first - 1), &ss) ||
      !small_number(text.substr(second + 1), &ff) || ss >= 60 || ff >= kFramesPerSecond)
    return false;
  *frames = (uint64_t{mm} * 60 + ss) * kFramesPerSecond + ff;
  return true;
}

// Bytes per sector of a track type; 0 for audio and for kinds that are not read.
uint32_t data_sector_size(std::string_view type) {
  if (ascii_equal_folded(type, "MODE1/2048")) return 2048;
  if (ascii_equal_folded(type, "MODE1/2352") || ascii_equal_folded(type, "MODE2/2352")) return 2352;
  return 0;
}

// A file name fit to be looked up: not empty, no control characters.
bool usable_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// The sheet's text, its byte order mark left out; false when it is too
// large to be a cue sheet.
bool sheet_text(std::string_view* text) {
  if (text->size() > kMaxCueSheet) return false;
  if (text->substr(0, 3) == "\xEF\xBB\xBF") text->remove_prefix(3);
  return true;
}

// Takes the next line off text that holds a word: the line after its first
// word, and that word. False at the text's end.
bool next_line(std::string_view* text, std::string_view* line, std::string_view* keyword) {
  while (!text->empty()) {
    const size_t eol = text->find_first_of("\r\n");
    *line = text->substr(0, eol);
    text->remove_prefix(eol == std::string_view::npos ? text->size() : eol + 1);
    if (next_word(line, keyword)) return true;
  }
  return false;
}

// The number and time of an INDEX line (after its keyword).
bool index_line(std::string_view line, uint32_t* index, uint64_t* frames) {
  std::string_view number, time;
  return next_word(&line, &number) && next_word(&line, &time) && small_number(number, index) &&
         frames_of(time, frames);
}

}  // namespace

bool parse_cue_sheet(std::string_view text, cue_data_track* track) {
  if (!sheet_text(&text)) return false;
  std::string_view file;
  bool in_data_track = false;
  std::string_view line, keyword;
  while (next_line(&text, &line, &keyword)) {
    if (ascii_equal_folded(keyword, "FILE")) {
      // A FILE line may also come between a track's INDEX 00 and INDEX 01,
      // when its pregap lies at the end of the file before.
      if (!next_word(&line, &file)) return false;
    } else if (ascii_equal_folded(keyword, "TRACK")) {
      // A data track ends without an INDEX 01 of its own: the sheet is broken.
      if (in_data_track) return false;
      std::string_view number, type;
      if (!next_word(&line, &number) || !next_word(&line, &type)) return false;
      if (ascii_equal_folded(type, "AUDIO")) continue;
      track->sector_size = data_sector_size(type);
      if (track->sector_size == 0) return false;
      in_data_track = true;
    } else if (ascii_equal_folded(keyword, "INDEX") && in_data_track) {
      uint32_t index;
      uint64_t frames;
      if (!index_line(line, &index, &frames)) return false;
      if (index != 1) continue;
      if (!usable_name(file)) return false;
      track->file = std::string(file);
      track->start = frames * track->sector_size;
      return true;
    }
  }
  return false;
}

bool parse_cue_layout(std::string_view text, cue_layout* layout) {
  if (!sheet_text(&text)) return false;
  layout->files.clear();
  layout->tracks.clear();
  cue_track* track = nullptr;
  bool have_index1 = true;
  std::string_view line, keyword;
  while (next_line(&text, &line, &keyword)) {
    if (ascii_equal_folded(keyword, "FILE")) {
      std::string_view file;
      if (!next_word(&line, &file) || !usable_name(file)) return false;
      layout->files.emplace_back(file);
    } else if (ascii_equal_folded(keyword, "TRACK")) {
      std::string_view number, type;
      cue_track next;
      if (!have_index1 || layout->files.empty() || !next_word(&line, &number) ||
          !next_word(&line, &type) || !small_number(number, &next.number))
        return false;
      next.audio = ascii_equal_folded(type, "AUDIO");
      next.sector_size = next.audio ? 2352 : data_sector_size(type);
      if (next.sector_size == 0) return false;
      if (!next.audio) next.mode = ascii_equal_folded(type.substr(0, 5), "MODE2") ? 2 : 1;
      layout->tracks.push_back(next);
      track = &layout->tracks.back();
      have_index1 = false;
    } else if (ascii_equal_folded(keyword, "INDEX") && track != nullptr) {
      uint32_t index;
      uint64_t frames;
      if (!index_line(line, &index, &frames)) return false;
      if (index == 0) {
        track->has_index0 = true;
        track->index0_file = layout->files.size() - 1;
        track->index0 = frames;
      } else if (index == 1 && !have_index1) {
        track->file = layout->files.size() - 1;
        track->index1 = frames;
        have_index1 = true;
      }
    }
  }
  return have_index1 && !layout->tracks.empty();
}

namespace {

// One folder or file name of a track's path, fit to be joined to a folder:
// not "..", and nothing the host takes as a root (such as "C:" on Windows).
bool plain_component(std::string_view part) {
  return part != ".." && !platform_path(part).has_root_path();
}

}  // namespace

bool track_name_parts(std::string_view name, std::vector<std::string>* parts, reason_id* refused) {
  const auto refuse = [refused](reason_id why) {
    *refused = why;
    return false;
  };
  constexpr reason_id kAbsolute = reason_id::name_absolute;
  constexpr reason_id kUp = reason_id::name_leaves_folder;
  parts->clear();
  if (name.empty()) return refuse(reason_id::name_empty);
  if (name[0] == '/' || name[0] == '\\') return refuse(kAbsolute);
  std::string_view rest = name;
  size_t cut;
  while ((cut = rest.find_first_of("/\\")) != std::string_view::npos) {
    const std::string_view part = rest.substr(0, cut);
    rest.remove_prefix(cut + 1);
    if (part.empty() || part == ".") continue;
    if (!plain_component(part)) return refuse(part == ".." ? kUp : kAbsolute);
    parts->emplace_back(part);
  }
  if (rest.empty() || rest == ".") return refuse(reason_id::name_missing);
  if (!plain_component(rest)) return refuse(rest == ".." ? kUp : kAbsolute);
  parts->emplace_back(rest);
  return true;
}
