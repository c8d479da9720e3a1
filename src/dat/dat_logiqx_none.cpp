// Builds without an XML parser: XML dats are refused.
#include "dat/dat.h"

bool dat_xml_supported() { return false; }

bool parse_logiqx_dat(std::string_view, dat_set*, dat_failure* failure) {
  *failure = {};
  failure->problem = dat_problem::xml_not_built;
  failure->line = 1;
  return false;
}
