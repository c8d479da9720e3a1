#include "platform/name_locale.h"

// Windows keeps a converted name wide inside the library, and its UTF-8 form
// comes from that: the locale plays no part.
name_locale_scope::name_locale_scope() = default;
name_locale_scope::~name_locale_scope() = default;
