#!/usr/bin/env bash
# Builds the CHD codec libraries (liblzma, libogg, libFLAC, libzstd) and
# libdeflate as static MinGW-w64 libraries from Debian's own source packages,
# for the Windows cross-build.
#
#   tools/mingw-deps.sh PREFIX [TOOLCHAIN_FILE]
#
# The sources come from Debian's source packages (tools/debian-sources.sh:
# the machine's own apt sources, checked by apt and dpkg-source). The
# libraries are built with the project's toolchain file and installed into PREFIX, which is kept: a PREFIX with its
# stamp file (the versions built) is left as it is.
#
# Needs apt, dpkg-dev (dpkg-source), CMake and g++-mingw-w64-x86-64. Exits
# non-zero when a library could not be had; PREFIX then holds no stamp.
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/debian-sources.sh
source "$project/tools/debian-sources.sh"
packages=(xz-utils libogg flac libzstd libdeflate)
debian_sources_begin mingw-deps "$project/cmake/mingw-w64-x86_64.cmake" "$@"
debian_sources_fetch "$work" mingw-deps "${packages[@]}"
built=$debian_sources_built
unpack() { debian_sources_unpack "$1"; }

# pkg-config sees the prefix only, never the host's libraries.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

build() { debian_sources_cmake "$prefix" "$toolchain" "$jobs" "$@"; }

build xz "$(unpack xz-utils)" -DENABLE_NLS=OFF -DCREATE_XZ_SYMLINKS=OFF -DCREATE_LZMA_SYMLINKS=OFF
build ogg "$(unpack libogg)" -DINSTALL_DOCS=OFF
build flac "$(unpack flac)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
  -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF \
  -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"
zstd=$(unpack libzstd)
build zstd "$zstd/build/cmake" -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON \
  -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF

# libdeflate builds with its own Makefile, with the compiler and archiver
# that the toolchain file chose for the builds above.
deflate=$(unpack libdeflate)
echo "mingw-deps: building deflate"
cache=$work/build-zstd/CMakeCache.txt
cc=$(sed -n 's/^CMAKE_C_COMPILER:[A-Z]*=//p' "$cache")
ar=$(sed -n 's/^CMAKE_AR:[A-Z]*=//p' "$cache")
make -C "$deflate" -j"$jobs" CC="$cc" AR="$ar" CFLAGS="-O2 -ffile-prefix-map=$deflate=." \
  libdeflatestatic.lib >"$work/build-deflate.log" 2>&1 || {
  tail -n 40 "$work/build-deflate.log" >&2
  echo "mingw-deps: deflate failed to build" >&2
  exit 1
}
install -m 644 "$deflate/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
install -m 644 "$deflate/libdeflate.h" "$prefix/include/libdeflate.h"

printf '%s' "$built" >"$prefix/stamp"
rm -rf "$work"
echo "mingw-deps: done, in $prefix"
