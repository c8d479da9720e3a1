# Deflate: the PNG writer compresses with it and checks its chunks with CRC-32,
# and the CHD reader inflates cdzl and zlib hunks. Two back ends do it:
#
#   libdeflate (Debian: libdeflate-dev)  whole-buffer calls, faster at both;
#                                        used where it is found
#   zlib (Debian: zlib1g-dev)            the fallback
#
# The tool needs only one of them. TESK_WITH_LIBDEFLATE=OFF builds the zlib
# path even where libdeflate is installed. Static archives are linked in where
# they exist (Debian's, MinGW's), so that the tool needs no library beside it.
# Cross-builds find libdeflate in a prefix named in CMAKE_PREFIX_PATH.
option(TESK_WITH_LIBDEFLATE "Deflate and inflate with libdeflate where it is found" ON)

set(TESK_LIBDEFLATE_ON OFF)
if(TESK_WITH_LIBDEFLATE)
  tesk_forget_missing(TESK_LIBDEFLATE_LIBRARY TESK_LIBDEFLATE_INCLUDE)
  # libdeflate's own build names its static archive deflatestatic on Windows.
  set(tesk_deflate_names ${CMAKE_STATIC_LIBRARY_PREFIX}deflate${CMAKE_STATIC_LIBRARY_SUFFIX}
      ${CMAKE_STATIC_LIBRARY_PREFIX}deflatestatic${CMAKE_STATIC_LIBRARY_SUFFIX} deflate)
  find_library(TESK_LIBDEFLATE_LIBRARY NAMES ${tesk_deflate_names})
  find_path(TESK_LIBDEFLATE_INCLUDE NAMES libdeflate.h)
  # A toolchain that searches only its target's root would look for the
  # prefixes inside that root: they are searched as they are too.
  if(CMAKE_CROSSCOMPILING AND CMAKE_PREFIX_PATH)
    find_library(TESK_LIBDEFLATE_LIBRARY NAMES ${tesk_deflate_names} PATHS ${CMAKE_PREFIX_PATH}
                 PATH_SUFFIXES lib NO_DEFAULT_PATH CMAKE_FIND_ROOT_PATH_BOTH)
    find_path(TESK_LIBDEFLATE_INCLUDE NAMES libdeflate.h PATHS ${CMAKE_PREFIX_PATH}
              PATH_SUFFIXES include NO_DEFAULT_PATH CMAKE_FIND_ROOT_PATH_BOTH)
  endif()
  if(TESK_LIBDEFLATE_LIBRARY AND TESK_LIBDEFLATE_INCLUDE)
    set(TESK_LIBDEFLATE_ON ON)
  endif()
endif()

# zlib: its static library where one is installed, the shared one otherwise.
# CMake 3.24 and later look for the static one when told to; the suffix tells
# the older. Needed where libdeflate is not used; otherwise only the tests'
# CHD writer and the benchmarks' comparison use it.
set(tesk_library_suffixes ${CMAKE_FIND_LIBRARY_SUFFIXES})
if(NOT MSVC)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB)
set(CMAKE_FIND_LIBRARY_SUFFIXES ${tesk_library_suffixes})
if(NOT ZLIB_FOUND)
  set(ZLIB_USE_STATIC_LIBS OFF)
  if(TESK_LIBDEFLATE_ON)
    find_package(ZLIB)
  else()
    find_package(ZLIB REQUIRED)
  endif()
endif()

# The back end chosen, for the layers that deflate or inflate (output, disc).
add_library(tesk_deflate INTERFACE)
if(TESK_LIBDEFLATE_ON)
  target_compile_definitions(tesk_deflate INTERFACE TESK_LIBDEFLATE)
  target_include_directories(tesk_deflate SYSTEM INTERFACE ${TESK_LIBDEFLATE_INCLUDE})
  target_link_libraries(tesk_deflate INTERFACE ${TESK_LIBDEFLATE_LIBRARY})
else()
  target_link_libraries(tesk_deflate INTERFACE ZLIB::ZLIB)
endif()
target_link_libraries(tesk_output PUBLIC tesk_deflate)
target_link_libraries(tesk_disc PUBLIC tesk_deflate)
set(tesk_deflate_package libdeflate-dev${TESK_TARGET_PACKAGE_SUFFIX})
if(NOT TESK_WITH_LIBDEFLATE)
  set(tesk_deflate_package "")
endif()
tesk_feature("libdeflate for PNG compression and CHD inflating (zlib otherwise)"
             ${TESK_LIBDEFLATE_ON} "${tesk_deflate_package}")
