# SHA-256 of the pictures, for the report's sha256 members and --checksums:
# libmd (Debian: libmd-dev), its static archive where one is installed.
# Without it the report's sha256 members are null and --checksums is refused,
# naming the package. TESK_WITH_LIBMD=OFF builds without it. The MinGW
# cross-build finds none and goes without.
option(TESK_WITH_LIBMD "Hash the pictures with libmd's SHA-256 where it is found" ON)

set(TESK_LIBMD_ON OFF)
add_library(tesk_sha256 INTERFACE)
if(TESK_WITH_LIBMD)
  tesk_forget_missing(TESK_LIBMD_LIBRARY TESK_LIBMD_INCLUDE)
  find_library(TESK_LIBMD_LIBRARY
               NAMES ${CMAKE_STATIC_LIBRARY_PREFIX}md${CMAKE_STATIC_LIBRARY_SUFFIX} md)
  find_path(TESK_LIBMD_INCLUDE NAMES sha2.h)
  if(TESK_LIBMD_LIBRARY AND TESK_LIBMD_INCLUDE)
    set(TESK_LIBMD_ON ON)
    target_compile_definitions(tesk_sha256 INTERFACE TESK_LIBMD)
    target_include_directories(tesk_sha256 SYSTEM INTERFACE ${TESK_LIBMD_INCLUDE})
    target_link_libraries(tesk_sha256 INTERFACE ${TESK_LIBMD_LIBRARY})
  endif()
endif()
target_link_libraries(tesk_program PUBLIC tesk_sha256)
set(tesk_libmd_package libmd-dev${TESK_TARGET_PACKAGE_SUFFIX})
if(NOT TESK_WITH_LIBMD)
  set(tesk_libmd_package "")
endif()
tesk_feature("libmd for the pictures' SHA-256 (--checksums, the report's sha256)"
             ${TESK_LIBMD_ON} "${tesk_libmd_package}")
