# Archives (zip, 7z, tar and compressed tar) read in place through libarchive.
# Where its static archive links (with the static archives of what it needs,
# found as its pkg-config file lists them), that is linked; otherwise the
# shared library. Without libarchive an archive is refused by name.
#
#   TESK_ARCHIVES=ON    read archives when libarchive is found (the default)
#   TESK_ARCHIVES=OFF   no archives: each is refused with a note saying so
option(TESK_ARCHIVES "Read discs inside archives (libarchive)" ON)
option(TESK_ARCHIVES_STATIC "Link libarchive statically where possible" ON)

set(TESK_ARCHIVES_ON OFF)
if(TESK_ARCHIVES)
  tesk_forget_missing(TESK_LIBARCHIVE_LIBRARY TESK_LIBARCHIVE_STATIC_LIBRARY)
  if(TESK_LIBARCHIVE_INCLUDE AND NOT EXISTS "${TESK_LIBARCHIVE_INCLUDE}/archive.h")
    unset(TESK_LIBARCHIVE_INCLUDE CACHE)
  endif()
  find_path(TESK_LIBARCHIVE_INCLUDE NAMES archive.h archive_entry.h)
  find_library(TESK_LIBARCHIVE_LIBRARY NAMES archive)
  set(archive_libraries "")
  if(TESK_ARCHIVES_STATIC AND TESK_LIBARCHIVE_INCLUDE)
    find_library(TESK_LIBARCHIVE_STATIC_LIBRARY
                 NAMES ${CMAKE_STATIC_LIBRARY_PREFIX}archive${CMAKE_STATIC_LIBRARY_SUFFIX})
    find_package(PkgConfig QUIET)
    if(TESK_LIBARCHIVE_STATIC_LIBRARY AND PKG_CONFIG_FOUND)
      if(CMAKE_CROSSCOMPILING AND TESK_MINGW_DEPS_PREFIX)
        # The MinGW prefix's own libarchive.pc, never the host's.
        set(ENV{PKG_CONFIG_LIBDIR} "${TESK_MINGW_DEPS_PREFIX}/lib/pkgconfig")
        set(ENV{PKG_CONFIG_PATH} "")
      endif()
      pkg_check_modules(TESK_LIBARCHIVE_PC QUIET libarchive)
      # Each library it needs, by its static archive: the shipped program
      # then needs no library beyond the C and C++ runtimes. libxml2 is left
      # out (its static archive would bring ICU): only the XAR reader calls
      # it, never enabled here, so the link check below links without it.
      set(static_set ${TESK_LIBARCHIVE_STATIC_LIBRARY})
      foreach(dep IN LISTS TESK_LIBARCHIVE_PC_STATIC_LIBRARIES)
        if(dep STREQUAL "archive" OR dep STREQUAL "xml2")
          continue()
        endif()
        find_library(TESK_ARCHIVE_DEP_${dep}
                     NAMES ${CMAKE_STATIC_LIBRARY_PREFIX}${dep}${CMAKE_STATIC_LIBRARY_SUFFIX})
        if(TESK_ARCHIVE_DEP_${dep})
          list(APPEND static_set ${TESK_ARCHIVE_DEP_${dep}})
        else()
          message(STATUS "Archives: no static lib${dep}: libarchive linked shared")
          set(static_set "")
          break()
        endif()
      endforeach()
      if(static_set)
        # The project enables C++ alone: the check is compiled as C++.
        include(CheckCXXSourceCompiles)
        set(CMAKE_REQUIRED_INCLUDES ${TESK_LIBARCHIVE_INCLUDE})
        set(CMAKE_REQUIRED_LIBRARIES ${static_set})
        set(CMAKE_REQUIRED_QUIET ON)
        # The formats and filters archive_reader.cpp enables.
        unset(TESK_LIBARCHIVE_STATIC_LINKS CACHE)
        check_cxx_source_compiles("#define LIBARCHIVE_STATIC
#include <archive.h>
int main() { struct archive* a = archive_read_new(); archive_read_support_format_zip(a);
  archive_read_support_format_7zip(a); archive_read_support_format_tar(a);
  archive_read_support_filter_gzip(a); archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a); archive_read_support_filter_zstd(a);
  return archive_read_free(a); }" TESK_LIBARCHIVE_STATIC_LINKS)
        unset(CMAKE_REQUIRED_INCLUDES)
        unset(CMAKE_REQUIRED_LIBRARIES)
        unset(CMAKE_REQUIRED_QUIET)
        if(TESK_LIBARCHIVE_STATIC_LINKS)
          set(archive_libraries ${static_set})
        endif()
      endif()
    endif()
  endif()
  if(NOT archive_libraries AND TESK_LIBARCHIVE_LIBRARY)
    set(archive_libraries ${TESK_LIBARCHIVE_LIBRARY})
  endif()
  if(TESK_LIBARCHIVE_INCLUDE AND archive_libraries)
    set(TESK_ARCHIVES_ON ON)
    target_sources(tesk_disc PRIVATE
      src/disc/containers/archive_disc.cpp
      src/disc/containers/archive_folder.cpp
      src/disc/containers/archive_list.cpp
      src/disc/containers/archive_member_bytes.cpp
      src/disc/containers/archive_reader.cpp)
    target_compile_definitions(tesk_disc PUBLIC TESK_ARCHIVES)
    if(archive_libraries MATCHES "${CMAKE_STATIC_LIBRARY_SUFFIX}")
      target_compile_definitions(tesk_disc PRIVATE LIBARCHIVE_STATIC)
    endif()
    target_include_directories(tesk_disc SYSTEM PRIVATE ${TESK_LIBARCHIVE_INCLUDE})
    target_link_libraries(tesk_disc PUBLIC ${archive_libraries})
    message(STATUS "Archives: libarchive (${archive_libraries})")
  endif()
endif()
target_sources(tesk_disc PRIVATE src/disc/containers/archive_head.cpp)
if(NOT TESK_ARCHIVES_ON)
  target_sources(tesk_disc PRIVATE src/disc/containers/archive_none.cpp)
endif()

if(NOT TESK_ARCHIVES)
  tesk_feature("discs inside archives (zip, 7z, tar)" OFF "")
elseif(WIN32 AND CMAKE_CROSSCOMPILING)
  # tools/mingw-deps.sh cross-builds libarchive into the MinGW prefix, with
  # dpkg-dev fetching its sources, unless TESK_MINGW_DEPS turns that off.
  set(archive_package dpkg-dev)
  if(NOT TESK_MINGW_DEPS)
    set(archive_package "")
  endif()
  tesk_feature("discs inside archives (zip, 7z, tar)" ${TESK_ARCHIVES_ON}
               "${archive_package}")
else()
  tesk_feature("discs inside archives (zip, 7z, tar)" ${TESK_ARCHIVES_ON}
               libarchive-dev${TESK_TARGET_PACKAGE_SUFFIX})
endif()
