// Logiqx XML dats, read with expat. No entity is ever expanded: a dat that
// declares one is refused, and no external DTD or entity is fetched (expat
// loads nothing without a handler for it, and none is set).
#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat.h"

namespace {

// Where an element stands in a dat.
enum class place { datafile, header, header_name, game, rom, other };

// What the expat callbacks share through the user data pointer. The stack in open tells start
// which parent an element has and on_text whether the text belongs to the header's name.
struct logiqx_reader {
  XML_Parser parser = nullptr;
  dat_set* set = nullptr;
  dat_failure* failure = nullptr;
  std::vector<place> open;  // the elements open, outermost first
  bool stopped = false;

  uint64_t line() const { return XML_GetCurrentLineNumber(parser); }

  void stop(dat_problem problem, std::string detail) {
    // The first failure wins; a later one must not overwrite its line and detail.
    if (stopped) return;
    stopped = true;
    failure->problem = problem;
    failure->line = line();
    failure->detail = std::move(detail);
    // XML_FALSE makes the stop final instead of a suspension. XML_Parse then returns an error, and
    // feed sees stopped and leaves the failure as set here.
    XML_StopParser(parser, XML_FALSE);
  }

  void start(std::string_view name, const XML_Char** attributes) {
    // Expat may still call after a stop; nothing is taken then.
    if (stopped) return;
    const place parent = open.empty() ? place::other : open.back();
    const bool is_game = name == "game" || name == "machine";
    place here = place::other;
    if (open.empty()) {
      if (name != "datafile") return stop(dat_problem::wrong_nesting, std::string(name));
      here = place::datafile;
    } else if (is_game) {
      // Games stand directly under the root and so never nest, which is why games.back() is the
      // open game for every rom that follows.
      if (parent != place::datafile) return stop(dat_problem::wrong_nesting, std::string(name));
      here = place::game;
      set->games.emplace_back();
    } else if (name == "rom") {
      if (parent != place::game) return stop(dat_problem::wrong_nesting, std::string(name));
      here = place::rom;
      set->games.back().roms.emplace_back();
    } else if (name == "header" && parent == place::datafile) {
      here = place::header;
    } else if (name == "name" && parent == place::header) {
      here = place::header_name;
    } else if (name == "datafile" || parent == place::rom) {
      // Nothing may stand inside a rom. Elements not known elsewhere, such as a game's
      // description, pass as other and are kept on the stack only for their nesting.
      return stop(dat_problem::wrong_nesting, std::string(name));
    }
    open.push_back(here);
    if (here == place::game) {
      // Expat hands over names and values alternately, ended by a null pointer, hence the step of
      // two.
      for (const XML_Char** a = attributes; *a != nullptr; a += 2)
        if (std::string_view(a[0]) == "name") set->games.back().name = a[1];
      if (set->games.back().name.empty()) stop(dat_problem::bad_value, "name");
    } else if (here == place::rom) {
      dat_rom* rom = &set->games.back().roms.back();
      for (const XML_Char** a = attributes; *a != nullptr && !stopped; a += 2) {
        // A local failure takes the refusal, because stop is what fills the shared one and halts
        // the parser.
        dat_failure refused;
        if (!take_rom_field(a[0], a[1], line(), rom, &refused))
          stop(refused.problem, refused.detail);
      }
    }
  }
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  static_cast<logiqx_reader*>(data)->start(name, attributes);
}

void XMLCALL on_end(void* data, const XML_Char*) {
  auto* reader = static_cast<logiqx_reader*>(data);
  // Expat may still report the end of an empty element whose start was refused before it was
  // pushed, so the stack can be empty here.
  if (!reader->open.empty()) reader->open.pop_back();
}

void XMLCALL on_text(void* data, const XML_Char* text, int length) {
  auto* reader = static_cast<logiqx_reader*>(data);
  if (!reader->open.empty() && reader->open.back() == place::header_name)
    reader->set->name.append(text, static_cast<size_t>(length));
}

void XMLCALL on_entity(void* data, const XML_Char* name, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
  // Called at the declaration itself, so the dat is refused before any reference to the entity is
  // reached.
  static_cast<logiqx_reader*>(data)->stop(dat_problem::xml_entity, name);
}

struct parser_free {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Errors that mean the text stopped before the document's end.
bool cut_short(XML_Error error) {
  // XML_ERROR_NO_ELEMENTS also covers a text that ends with elements still open, such as a
  // datafile never closed.
  return error == XML_ERROR_NO_ELEMENTS || error == XML_ERROR_UNCLOSED_TOKEN ||
         error == XML_ERROR_PARTIAL_CHAR || error == XML_ERROR_UNCLOSED_CDATA_SECTION;
}

}  // namespace

bool dat_xml_supported() { return true; }

// Held on the heap because expat keeps a pointer to reader, whose address must not change while
// the parser lives.
struct logiqx_pieces::state {
  std::unique_ptr<XML_ParserStruct, parser_free> parser;
  logiqx_reader reader;
};

logiqx_pieces::logiqx_pieces(dat_set* set, dat_failure* failure) : state_(new state) {
  *failure = {};
  // The encoding given here takes precedence over one named in the XML declaration.
  state_->parser.reset(XML_ParserCreate("UTF-8"));
  if (state_->parser == nullptr) throw std::bad_alloc();
  XML_Parser parser = state_->parser.get();
  logiqx_reader& reader = state_->reader;
  reader.parser = parser;
  reader.set = set;
  reader.failure = failure;
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);
  XML_SetEntityDeclHandler(parser, on_entity);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

logiqx_pieces::~logiqx_pieces() = default;

bool logiqx_pieces::feed(std::string_view piece, bool last) {
  XML_Parser parser = state_->parser.get();
  logiqx_reader& reader = state_->reader;
  // A refusal is lasting: further pieces are turned away without touching the parser.
  if (reader.stopped) return false;
  // In pieces that an int counts.
  constexpr size_t kMost = size_t{1} << 24;
  // The body runs at least once, so an empty last piece, as load_host_dat sends at the end of the
  // file, still tells expat that the document is over. A piece of 40 MiB goes in as 16, 16 and 8,
  // and only the final part can carry the end.
  for (size_t at = 0;;) {
    const size_t n = std::min(kMost, piece.size() - at);
    const bool end = last && at + n == piece.size();
    if (XML_Parse(parser, piece.data() + at, static_cast<int>(n), end) != XML_STATUS_OK) {
      // A handler stopped the parser and has already described the failure; expat's own error
      // would only say that it was aborted.
      if (reader.stopped) return false;
      reader.stopped = true;
      const XML_Error error = XML_GetErrorCode(parser);
      dat_failure* failure = reader.failure;
      failure->line = XML_GetCurrentLineNumber(parser);
      // These errors mean a cut only when no more text can follow; otherwise expat's message is
      // reported.
      if (cut_short(error) && end) {
        failure->problem = dat_problem::truncated;
      } else {
        failure->problem = dat_problem::xml_malformed;
        failure->detail = XML_ErrorString(error);
      }
      return false;
    }
    at += n;
    if (at == piece.size()) return true;
  }
}

bool parse_logiqx_dat(std::string_view text, dat_set* set, dat_failure* failure) {
  return logiqx_pieces(set, failure).feed(text, true);
}
