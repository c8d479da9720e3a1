// Dat files: the lists of games and their files, with sizes and hashes, that
// preservation groups publish, in Logiqx XML or clrmamepro's text form. A dat
// is read whole into memory and kept as its games and files alone.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/reason.h"

// One file of a game: a track file or a cue sheet.
struct dat_rom {
  std::string name;
  uint64_t size = 0;
  bool has_size = false;
  bool has_crc32 = false;
  bool has_md5 = false;
  bool has_sha1 = false;
  uint32_t crc32 = 0;
  std::array<uint8_t, 16> md5{};
  std::array<uint8_t, 20> sha1{};
};

struct dat_game {
  std::string name;
  std::vector<dat_rom> roms;  // in the dat's order
};

struct dat_set {
  std::string name;  // the header's name; empty when it has none
  std::vector<dat_game> games;
};

// What keeps a file from being read as a dat.
enum class dat_problem {
  none,
  unreadable,      // the file (or the archive) cannot be read: why says why
  not_a_dat,       // neither XML nor clrmamepro text
  xml_not_built,   // an XML dat, and this build reads no XML
  xml_malformed,   // the XML parser refused it: detail is its message
  xml_entity,      // the XML declares an entity, which is never expanded
  wrong_nesting,   // an element or block where none belongs: detail names it
  truncated,       // the file ends inside an element or block
  bad_value,       // a size or hash that is not one: detail names the field
  syntax,          // clrmamepro text that is not: detail is what stands there
  no_dat_inside,   // an archive that holds no dat
  several_inside,  // an archive that holds more than one dat
};

struct dat_failure {
  dat_problem problem = dat_problem::none;
  uint64_t line = 0;   // 1-based; 0 when no line is concerned
  std::string detail;  // what the problem's text puts in; may be empty
  reason why{};        // for unreadable
};

// Whether this build reads Logiqx XML dats.
bool dat_xml_supported();

// Reads the dat in text, told by its first characters: XML or clrmamepro
// text. False with *failure set when it is neither or is broken; then *set
// holds what was read before.
bool parse_dat(std::string_view text, dat_set* set, dat_failure* failure);

// A Logiqx XML dat read piece by piece, so that a large one is never held
// whole beside what is read from it.
class logiqx_pieces {
public:
  // Fills *set, and *failure when the dat is refused; both outlive this.
  logiqx_pieces(dat_set* set, dat_failure* failure);
  ~logiqx_pieces();
  logiqx_pieces(const logiqx_pieces&) = delete;
  logiqx_pieces& operator=(const logiqx_pieces&) = delete;
  // Reads the next piece of the text, last for its end; false once the dat
  // is refused.
  bool feed(std::string_view piece, bool last);

private:
  struct state;
  std::unique_ptr<state> state_;
};

// The two readers parse_dat chooses between.
bool parse_logiqx_dat(std::string_view text, dat_set* set, dat_failure* failure);
bool parse_clrmamepro_dat(std::string_view text, dat_set* set, dat_failure* failure);

// Reads the dat file at path: a dat, or an archive (a zip) holding one
// file whose name ends in .dat or .xml.
bool load_dat(const std::filesystem::path& path, dat_set* set, dat_failure* failure);

// Hexadecimal digits, 2 for each of size bytes, either case; false for
// anything else.
bool parse_hex_bytes(std::string_view text, uint8_t* out, size_t size);

// Takes one field of a file's entry, as both forms name them (name, size,
// crc, md5, sha1; others are left alone). False with *failure set (bad_value,
// at line) for a size or hash that is not one.
bool take_rom_field(std::string_view key, std::string_view value, uint64_t line, dat_rom* rom,
                    dat_failure* failure);
