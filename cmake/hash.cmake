# MD5 and SHA-1 of whole tracks, for checking discs against dats: nettle
# (Debian: nettle-dev; for Windows built into the MinGW prefix by
# tools/mingw-deps.sh), its static archive where one is installed. Nettle
# picks the processor's SHA instructions at run time. Without it, reading a
# source's tracks for their digests says the build does not support it, and
# the tests that need it skip, naming the package. TESK_WITH_NETTLE=OFF builds
# without it.
option(TESK_WITH_NETTLE "Hash whole tracks with nettle's MD5 and SHA-1 where it is found" ON)

set(TESK_NETTLE_ON OFF)
add_library(tesk_track_hashes INTERFACE)
if(TESK_WITH_NETTLE)
  # Found as the CHD codec libraries are (chd.cmake): the static archive first.
  tesk_find_chd_library(NETTLE nettle nettle/sha1.h)
  if(TESK_NETTLE_FOUND)
    set(TESK_NETTLE_ON ON)
    # An imported library: its headers are the system's to the compiler.
    add_library(tesk_nettle UNKNOWN IMPORTED)
    set_target_properties(tesk_nettle PROPERTIES IMPORTED_LOCATION "${TESK_NETTLE_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${TESK_NETTLE_INCLUDE}" INTERFACE_COMPILE_DEFINITIONS TESK_NETTLE)
    target_link_libraries(tesk_track_hashes INTERFACE tesk_nettle)
  endif()
endif()
# CRC-32 from the deflate back end (deflate.cmake), MD5 and SHA-1 from nettle.
target_link_libraries(tesk_verify PUBLIC tesk_track_hashes tesk_deflate)
set(tesk_nettle_package nettle-dev)
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # tools/mingw-deps.sh cross-builds nettle into the MinGW prefix, with
  # dpkg-dev fetching its sources, unless TESK_MINGW_DEPS turns that off.
  set(tesk_nettle_package dpkg-dev)
  if(NOT TESK_MINGW_DEPS)
    set(tesk_nettle_package "")
  endif()
endif()
if(NOT TESK_WITH_NETTLE)
  set(tesk_nettle_package "")
endif()
tesk_feature("nettle for the tracks' MD5 and SHA-1 (checking discs against dats)"
             ${TESK_NETTLE_ON} "${tesk_nettle_package}")
