// clrmamepro's text dats: blocks of a keyword and parentheses holding pairs
// of a key and a value, a value being a word, a quoted string or a block.
//
//   clrmamepro ( name "Set" )
//   game ( name "Game" rom ( name "Game (Track 1).bin" size 1234 crc 89abcdef ) )
#include <string>
#include <string_view>

#include "dat/dat.h"

namespace {

enum class token_kind { end, open, close, word };

struct token {
  token_kind kind = token_kind::end;
  std::string_view text;  // a word's, without its quotes
  uint64_t line = 0;
};

class tokenizer {
public:
  explicit tokenizer(std::string_view text) : text_(text) {}

  // The next token; false with *failure set for a quoted string that does
  // not end.
  bool next(token* out, dat_failure* failure) {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') ++line_;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
      ++at_;
    }
    // The end is told on the line of the last token, where the text stops.
    out->line = at_ == text_.size() ? last_line_ : line_;
    last_line_ = line_;
    out->text = {};
    if (at_ == text_.size()) {
      out->kind = token_kind::end;
      return true;
    }
    const char c = text_[at_];
    if (c == '(' || c == ')') {
      out->kind = c == '(' ? token_kind::open : token_kind::close;
      ++at_;
      return true;
    }
    out->kind = token_kind::word;
    if (c == '"') {
      const size_t close = text_.find('"', at_ + 1);
      const size_t line_end = text_.find('\n', at_ + 1);
      if (close == std::string_view::npos || close > line_end) {
        failure->problem =
            close == std::string_view::npos ? dat_problem::truncated : dat_problem::syntax;
        failure->line = line_;
        failure->detail = std::string(text_.substr(at_, line_end - at_));
        return false;
      }
      out->text = text_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 1;
      return true;
    }
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ' ' && text_[at_] != '\t' && text_[at_] != '\r' &&
           text_[at_] != '\n' && text_[at_] != '(' && text_[at_] != ')' && text_[at_] != '"')
      ++at_;
    out->text = text_.substr(start, at_ - start);
    return true;
  }

private:
  std::string_view text_;
  size_t at_ = 0;
  uint64_t line_ = 1;
  uint64_t last_line_ = 1;
};

bool fail(dat_problem problem, const token& at, dat_failure* failure) {
  failure->problem = problem;
  failure->line = at.line;
  failure->detail = at.kind == token_kind::open    ? "("
                    : at.kind == token_kind::close ? ")"
                                                   : std::string(at.text);
  return false;
}

class clrmamepro_reader {
public:
  clrmamepro_reader(std::string_view text, dat_set* set, dat_failure* failure)
      : tokens_(text), set_(set), failure_(failure) {}

  bool read() {
    for (bool first = true;; first = false) {
      token keyword;
      if (!tokens_.next(&keyword, failure_)) return false;
      if (keyword.kind == token_kind::end) return true;
      // A file whose first word opens no block is no dat of this form.
      if (keyword.kind != token_kind::word)
        return fail(first ? dat_problem::not_a_dat : dat_problem::syntax, keyword, failure_);
      token open;
      if (!tokens_.next(&open, failure_)) return false;
      if (open.kind != token_kind::open) {
        if (open.kind == token_kind::end) return fail(dat_problem::truncated, open, failure_);
        return fail(first ? dat_problem::not_a_dat : dat_problem::syntax, open, failure_);
      }
      const std::string_view what = keyword.text;
      if (what == "game" || what == "machine" || what == "resource") {
        set_->games.emplace_back();
        if (!read_game(&set_->games.back())) return false;
        if (set_->games.back().name.empty())
          return fail(dat_problem::bad_value, {token_kind::word, "name", keyword.line}, failure_);
      } else if (!read_block(what == "clrmamepro" ? block::header : block::other, nullptr)) {
        return false;
      }
    }
  }

private:
  enum class block { header, game, rom, other };

  // The pairs of a block after its '(' up to its ')'. Nested blocks are
  // rom entries inside a game and skipped elsewhere; a game inside anything
  // is out of place.
  bool read_block(block kind, dat_game* game, dat_rom* rom = nullptr) {
    ++depth_;
    const bool read = read_pairs(kind, game, rom);
    --depth_;
    return read;
  }

  bool read_pairs(block kind, dat_game* game, dat_rom* rom) {
    while (true) {
      token key;
      if (!tokens_.next(&key, failure_)) return false;
      if (key.kind == token_kind::close) return true;
      if (key.kind == token_kind::end) return fail(dat_problem::truncated, key, failure_);
      if (key.kind == token_kind::open) return fail(dat_problem::syntax, key, failure_);
      token value;
      if (!tokens_.next(&value, failure_)) return false;
      if (value.kind == token_kind::end) return fail(dat_problem::truncated, value, failure_);
      if (value.kind == token_kind::close) return fail(dat_problem::syntax, value, failure_);
      if (value.kind == token_kind::open) {
        const bool is_rom = key.text == "rom";
        if (key.text == "game" || key.text == "machine" || (is_rom && kind != block::game) ||
            depth_ >= kDeepest)
          return fail(dat_problem::wrong_nesting, key, failure_);
        if (is_rom) {
          game->roms.emplace_back();
          if (!read_block(block::rom, game, &game->roms.back())) return false;
        } else if (!read_block(block::other, nullptr)) {
          return false;
        }
        continue;
      }
      if (kind == block::header && key.text == "name") set_->name = std::string(value.text);
      if (kind == block::game && key.text == "name") game->name = std::string(value.text);
      if (kind == block::rom && !take_rom_field(key.text, value.text, value.line, rom, failure_))
        return false;
    }
  }

  bool read_game(dat_game* game) { return read_block(block::game, game); }

  // Blocks within blocks deeper than any dat goes are refused, not followed.
  static constexpr unsigned kDeepest = 8;

  tokenizer tokens_;
  unsigned depth_ = 0;
  dat_set* set_;
  dat_failure* failure_;
};

}  // namespace

bool parse_clrmamepro_dat(std::string_view text, dat_set* set, dat_failure* failure) {
  *failure = {};
  return clrmamepro_reader(text, set, failure).read();
}
