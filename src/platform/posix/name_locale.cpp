#include "platform/name_locale.h"

#include <locale.h>

#include <initializer_list>

namespace {

// One UTF-8 character type for every thread, made once; null where the C
// library has none, and then the thread's locale stays as it is.
locale_t utf8_ctype() {
  static const locale_t made = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8"}) {
      const locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
      if (l != static_cast<locale_t>(0)) return l;
    }
    return static_cast<locale_t>(0);
  }();
  return made;
}

}  // namespace

name_locale_scope::name_locale_scope() {
  const locale_t utf8 = utf8_ctype();
  if (utf8 != static_cast<locale_t>(0)) previous_ = uselocale(utf8);
}

name_locale_scope::~name_locale_scope() {
  if (previous_ != nullptr) uselocale(static_cast<locale_t>(previous_));
}
