# The Windows cross-build's codec libraries: MinGW-w64 has only zlib in
# Debian, so liblzma, libFLAC with libogg, libzstd, libdeflate, and
# libarchive with libbz2 are built from Debian's source packages by
# tools/mingw-deps.sh into a prefix in the build folder, once (the prefix is
# kept, and built again when it lacks one of them), and found there. Without
# them the build reads the codecs that zlib gives and no archives.
#
#   TESK_MINGW_DEPS=ON          build the prefix when it is missing (the default)
#   TESK_MINGW_DEPS_PREFIX=DIR  where it is (default: mingw-deps in the build folder)
include(cmake/cross-deps.cmake)
tesk_cross_deps(MINGW MinGW-w64 "CHD images with zlib only (cdzl)")
