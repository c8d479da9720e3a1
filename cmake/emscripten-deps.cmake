# The web build's libraries: zlib, liblzma, libFLAC with libogg, libzstd,
# libbz2 and libarchive, built with emcc from Debian's source packages by
# tools/emscripten-deps.sh into a prefix in the build folder, once (the prefix
# is kept), and found there; pkg-config reads that prefix alone.
#
#   TESK_EMSCRIPTEN_DEPS=ON          build the prefix when it is missing (the default)
#   TESK_EMSCRIPTEN_DEPS_PREFIX=DIR  where it is (default: emscripten-deps in the build folder)
include(cmake/cross-deps.cmake)
tesk_cross_deps(EMSCRIPTEN "WebAssembly" "no CHD codecs beyond zlib, no archives")
if(TESK_EMSCRIPTEN_DEPS_ON)
  set(ENV{PKG_CONFIG_LIBDIR} "${TESK_EMSCRIPTEN_DEPS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
