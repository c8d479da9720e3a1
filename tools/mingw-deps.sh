#!/usr/bin/env bash
# Builds the CHD codec libraries (liblzma, libogg, libFLAC, libzstd),
# libdeflate, and libarchive with libbz2 for the archive readers, as static
# MinGW-w64 libraries from Debian's own source packages, for the Windows
# cross-build.
#
#   tools/mingw-deps.sh PREFIX [TOOLCHAIN_FILE]
#
# The sources come from Debian's source packages (tools/debian-sources.sh:
# the machine's own apt sources, checked by apt and dpkg-source). The
# libraries are built with the project's toolchain file and installed into
# PREFIX, which is kept: a PREFIX whose stamp file (the versions built) names
# every package is left as it is.
#
# Needs apt, dpkg-dev (dpkg-source), CMake and g++-mingw-w64-x86-64. Exits
# non-zero when a library could not be had; PREFIX then holds no stamp.
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/debian-sources.sh
source "$project/tools/debian-sources.sh"
packages=(xz-utils libogg flac libzstd libdeflate bzip2 libarchive)
debian_sources_begin mingw-deps "$project/cmake/mingw-w64-x86_64.cmake" "$@"
debian_sources_fetch "$work" mingw-deps "${packages[@]}"
built=$debian_sources_built

# pkg-config sees the prefix only, never the host's libraries.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

build() { debian_sources_cmake "$prefix" "$toolchain" "$jobs" "$@"; }

debian_sources_chd_codecs "$prefix"

# libdeflate builds with its own Makefile, with the compiler and archiver
# that the toolchain file chose for the builds above.
debian_sources_deflate "$prefix" "$jobs" "$cc" "$ar" libdeflatestatic.lib

# BZ_EXPORT makes bzlib.h declare plain functions on Windows rather than
# pointers into a DLL.
debian_sources_bzip2 "$prefix" -DBZ_EXPORT

# libarchive with MinGW's static zlib (where the compiler finds it), named:
# the toolchain file roots every search in MinGW's own folder. The headers of
# the static liblzma and libbz2 then declare no DLL imports.
zlib=$(realpath "$("$cc" -print-file-name=libz.a)")
extra_cflags="-DLZMA_API_STATIC -DBZ_EXPORT" debian_sources_archive \
  -DZLIB_INCLUDE_DIR="$(dirname "$(dirname "$zlib")")/include" -DZLIB_LIBRARY="$zlib"
# Its static library under the name the build looks for; the DLL it also
# builds is not wanted.
mv "$prefix/lib/libarchive_static.a" "$prefix/lib/libarchive.a"
rm -f "$prefix/lib/libarchive.dll.a" "$prefix/bin/libarchive.dll"

printf '%s' "$built" >"$prefix/stamp"
rm -rf "$work"
echo "mingw-deps: done, in $prefix"
