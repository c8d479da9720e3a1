// Names that a library converts through the C library's locale (libarchive
// turns a zip's UTF-8 and a 7z's UTF-16 names into the locale's multibyte
// form) come out as UTF-8 while a name_locale_scope lives on the thread,
// whatever the process's locale; under C they would not convert at all.
#pragma once

class name_locale_scope {
public:
  name_locale_scope();
  ~name_locale_scope();
  name_locale_scope(const name_locale_scope&) = delete;
  name_locale_scope& operator=(const name_locale_scope&) = delete;

private:
  void* previous_ = nullptr;  // the thread's locale before, to put back
};
