// Builds without an XML parser: XML dats are refused.
#include "dat/dat.h"

// Each parse fails here: feed ignores its text and fills in the caller's failure, which
// parse_logiqx_dat reaches through a temporary logiqx_pieces, and the set is left untouched.
bool dat_xml_supported() { return false; }

struct logiqx_pieces::state {
  dat_failure* failure;
};

logiqx_pieces::logiqx_pieces(dat_set*, dat_failure* failure) : state_(new state{failure}) {
  *failure = {};
}

logiqx_pieces::~logiqx_pieces() = default;

bool logiqx_pieces::feed(std::string_view, bool) {
  state_->failure->problem = dat_problem::xml_not_built;
  state_->failure->line = 1;
  return false;
}

bool parse_logiqx_dat(std::string_view text, dat_set* set, dat_failure* failure) {
  return logiqx_pieces(set, failure).feed(text, true);
}
