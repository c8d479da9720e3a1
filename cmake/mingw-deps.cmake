# The Windows cross-build's codec libraries: MinGW-w64 has only zlib in
# Debian, so liblzma, libFLAC with libogg, libzstd, libdeflate, and
# libarchive with libbz2 are built from Debian's source packages by
# tools/mingw-deps.sh into a prefix in the build folder, once (the prefix is
# kept, and built again when it lacks one of them), and found there. Without
# them the build reads the codecs that zlib gives and no archives.
#
#   TESK_MINGW_DEPS=ON          build the prefix when it is missing (the default)
#   TESK_MINGW_DEPS_PREFIX=DIR  where it is (default: mingw-deps in the build folder)
option(TESK_MINGW_DEPS "Build the codec libraries for MinGW-w64 from Debian's source packages" ON)
set(TESK_MINGW_DEPS_PREFIX "${PROJECT_BINARY_DIR}/mingw-deps"
    CACHE PATH "Prefix of the codec libraries built for MinGW-w64")

# A prefix older than the script is checked by it again: one built before a
# library joined the list is built again.
set(tesk_mingw_deps_script "${PROJECT_SOURCE_DIR}/tools/mingw-deps.sh")
if(TESK_MINGW_DEPS AND (NOT EXISTS "${TESK_MINGW_DEPS_PREFIX}/stamp" OR
                        "${tesk_mingw_deps_script}" IS_NEWER_THAN "${TESK_MINGW_DEPS_PREFIX}/stamp"))
  # The toolchain file as CMake found it: given relative, it is the build
  # folder's or else the source folder's.
  set(tesk_toolchain "${CMAKE_TOOLCHAIN_FILE}")
  if(NOT IS_ABSOLUTE "${tesk_toolchain}")
    if(EXISTS "${PROJECT_BINARY_DIR}/${tesk_toolchain}")
      set(tesk_toolchain "${PROJECT_BINARY_DIR}/${tesk_toolchain}")
    else()
      set(tesk_toolchain "${PROJECT_SOURCE_DIR}/${tesk_toolchain}")
    endif()
  endif()
  if(EXISTS "${TESK_MINGW_DEPS_PREFIX}/stamp")
    message(STATUS "Codec libraries for MinGW-w64: checking ${TESK_MINGW_DEPS_PREFIX}")
  else()
    message(STATUS "Codec libraries for MinGW-w64: building them into ${TESK_MINGW_DEPS_PREFIX}")
  endif()
  execute_process(
    COMMAND bash "${tesk_mingw_deps_script}" "${TESK_MINGW_DEPS_PREFIX}"
            "${tesk_toolchain}"
    RESULT_VARIABLE tesk_mingw_deps_result)
  if(NOT tesk_mingw_deps_result EQUAL 0)
    message(STATUS "Codec libraries for MinGW-w64: could not be built; zlib only")
  endif()
endif()
if(EXISTS "${TESK_MINGW_DEPS_PREFIX}/stamp")
  list(PREPEND CMAKE_FIND_ROOT_PATH "${TESK_MINGW_DEPS_PREFIX}")
  file(STRINGS "${TESK_MINGW_DEPS_PREFIX}/stamp" tesk_mingw_deps_versions)
  string(REPLACE ";" ", " tesk_mingw_deps_versions "${tesk_mingw_deps_versions}")
  message(STATUS "Codec libraries for MinGW-w64: ${tesk_mingw_deps_versions}")
  tesk_feature("codec libraries for MinGW-w64 from Debian's sources" ON "")
else()
  message(STATUS "Codec libraries for MinGW-w64: none; CHD images with zlib only (cdzl)")
  set(tesk_mingw_deps_package dpkg-dev)
  if(NOT TESK_MINGW_DEPS)
    set(tesk_mingw_deps_package "")
  endif()
  tesk_feature("codec libraries for MinGW-w64 from Debian's sources, CHD with zlib only" OFF
               "${tesk_mingw_deps_package}")
endif()
