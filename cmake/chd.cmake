# CHD images (compressed hunks of data). The deflate back end, which the tool
# links anyway (deflate.cmake), gives cdzl (every CD codec deflates its
# subcode); liblzma, libFLAC and libzstd each add the codecs that use them.
# Where a library's static archive exists, that is linked, so tesk-extract
# needs none of them at run time.
#
#   TESK_CHD=ON    CHD support with the codecs whose libraries are found (the default)
#   TESK_CHD=OFF   no CHD support: a .chd is refused with a note saying so
option(TESK_CHD "Read CHD images" ON)
option(TESK_CHD_STATIC "Link the CHD codec libraries statically where possible" ON)

# The header only reads tags and fields; it needs no library.
target_sources(tesk_disc PRIVATE src/disc/filters/chd/chd_header.cpp)

# Finds library name (static archive first when asked) and the directory of
# header; sets <var>_LIBRARY and <var>_FOUND. What an earlier configure found
# is looked for again when it has gone since.
function(tesk_find_chd_library var name header)
  tesk_forget_missing(TESK_${var}_LIBRARY)
  if(TESK_${var}_INCLUDE AND NOT EXISTS "${TESK_${var}_INCLUDE}/${header}")
    unset(TESK_${var}_INCLUDE CACHE)
  endif()
  set(names ${name})
  if(TESK_CHD_STATIC)
    set(names ${CMAKE_STATIC_LIBRARY_PREFIX}${name}${CMAKE_STATIC_LIBRARY_SUFFIX} ${name})
  endif()
  find_library(TESK_${var}_LIBRARY NAMES ${names})
  find_path(TESK_${var}_INCLUDE NAMES ${header})
  if(TESK_${var}_LIBRARY AND TESK_${var}_INCLUDE)
    set(TESK_${var}_FOUND ON PARENT_SCOPE)
  else()
    set(TESK_${var}_FOUND OFF PARENT_SCOPE)
  endif()
endfunction()

# A static archive's headers must not declare its functions as DLL imports
# on Windows: defines the library's own switch for that.
function(tesk_chd_static_define var)
  if(ARGC GREATER 1 AND TESK_${var}_LIBRARY MATCHES "${CMAKE_STATIC_LIBRARY_SUFFIX}$"
     AND NOT TESK_${var}_LIBRARY MATCHES "\\.dll\\.a$")
    target_compile_definitions(tesk_disc PUBLIC ${ARGV1})
  endif()
endfunction()

# A codec library beside zlib: when found, its define is set, and it is
# linked and its headers used.
macro(tesk_chd_codec var name header define codec)
  tesk_find_chd_library(${var} ${name} ${header})
  if(TESK_${var}_FOUND)
    target_compile_definitions(tesk_disc PUBLIC ${define})
    tesk_chd_static_define(${var} ${ARGN})
    list(APPEND chd_libraries ${TESK_${var}_LIBRARY})
    list(APPEND chd_includes ${TESK_${var}_INCLUDE})
    list(APPEND chd_codecs ${codec})
    set(TESK_CHD_${var}_ON ON)
  endif()
endmacro()

set(TESK_CHD_ENABLED ${TESK_CHD})
if(TESK_CHD_ENABLED)
  target_sources(tesk_disc PRIVATE
    src/disc/filters/chd/chd_codecs.cpp
    src/disc/filters/chd/chd_image.cpp
    src/disc/filters/chd/chd_inflate.cpp
    src/disc/filters/chd/chd_map.cpp
    src/disc/filters/chd/chd_tracks.cpp)
  target_compile_definitions(tesk_disc PUBLIC TESK_CHD)
  set(chd_libraries "")
  set(chd_includes "")
  set(chd_codecs cdzl)

  tesk_chd_codec(LZMA lzma lzma.h TESK_CHD_LZMA cdlz LZMA_API_STATIC)

  tesk_find_chd_library(FLAC FLAC FLAC/stream_decoder.h)
  if(TESK_FLAC_FOUND)
    set(flac_libraries ${TESK_FLAC_LIBRARY})
    # The static libFLAC carries its Ogg container support, which needs libogg.
    if(TESK_FLAC_LIBRARY MATCHES "${CMAKE_STATIC_LIBRARY_SUFFIX}$")
      tesk_find_chd_library(OGG ogg ogg/ogg.h)
      if(TESK_OGG_FOUND)
        list(APPEND flac_libraries ${TESK_OGG_LIBRARY})
      else()
        unset(TESK_FLAC_LIBRARY CACHE)
        find_library(TESK_FLAC_LIBRARY NAMES FLAC)
        set(flac_libraries ${TESK_FLAC_LIBRARY})
      endif()
    endif()
    if(TESK_FLAC_LIBRARY)
      target_sources(tesk_disc PRIVATE src/disc/filters/chd/chd_flac.cpp)
      target_compile_definitions(tesk_disc PUBLIC TESK_CHD_FLAC)
      tesk_chd_static_define(FLAC FLAC__NO_DLL)
      list(APPEND chd_libraries ${flac_libraries})
      list(APPEND chd_includes ${TESK_FLAC_INCLUDE})
      list(APPEND chd_codecs cdfl)
      set(TESK_CHD_FLAC_ON ON)
    endif()
  endif()

  tesk_chd_codec(ZSTD zstd zstd.h TESK_CHD_ZSTD cdzs)

  if(NOT WIN32)
    list(APPEND chd_libraries m)
  endif()
  list(REMOVE_DUPLICATES chd_includes)
  target_include_directories(tesk_disc SYSTEM PRIVATE ${chd_includes})
  target_link_libraries(tesk_disc PUBLIC ${chd_libraries})
  message(STATUS "CHD images: codecs ${chd_codecs}")
else()
  message(STATUS "CHD images: not built in")
endif()
if(TESK_CHD_ENABLED)
  # The MinGW-w64 cross-build takes its codec libraries from its line's
  # prefix, which no package fills; another cross-build from the target's
  # packages (TESK_TARGET_PACKAGE_SUFFIX of its toolchain file).
  set(tesk_lzma_package liblzma-dev${TESK_TARGET_PACKAGE_SUFFIX})
  set(tesk_flac_package libflac-dev${TESK_TARGET_PACKAGE_SUFFIX})
  set(tesk_zstd_package libzstd-dev${TESK_TARGET_PACKAGE_SUFFIX})
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set(tesk_lzma_package "")
    set(tesk_flac_package "")
    set(tesk_zstd_package "")
  endif()
  tesk_feature("CHD codec cdlz (LZMA)" "${TESK_CHD_LZMA_ON}" "${tesk_lzma_package}")
  tesk_feature("CHD codec cdfl (FLAC)" "${TESK_CHD_FLAC_ON}" "${tesk_flac_package}")
  tesk_feature("CHD codec cdzs (Zstandard)" "${TESK_CHD_ZSTD_ON}" "${tesk_zstd_package}")
else()
  tesk_feature("CHD images" OFF "")
endif()
