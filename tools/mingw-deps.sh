#!/usr/bin/env bash
# Builds the CHD codec libraries (liblzma, libogg, libFLAC, libzstd),
# libdeflate, libarchive with libbz2 for the archive readers, and nettle and
# expat for checking dumps against dats, as static MinGW-w64 libraries from
# Debian's own source packages, for the Windows cross-build.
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
packages=(xz-utils libogg flac libzstd libdeflate bzip2 libarchive nettle expat)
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

# nettle's MD5 and SHA-1: libnettle alone (no hogweed, so no GMP), with its
# own configure script. Its assembly needs m4; with m4 the library picks the
# processor's SHA instructions at run time, without it nettle's C is used.
nettle=$(debian_sources_unpack nettle)
nettle_asm=(--enable-fat)
command -v m4 >/dev/null || nettle_asm=(--disable-assembler)
# Debian's patch changes aclocal.m4 with configure: what autoheader makes from
# them is made newer, so make does not ask for the autotools.
touch "$nettle/stamp-h.in" "$nettle/config.h.in"
echo "mingw-deps: building nettle"
(cd "$nettle" && ./configure --host="$("$cc" -dumpmachine)" CC="$cc" AR="$ar" \
  CFLAGS="-O2 -ffile-prefix-map=$nettle=." --prefix="$prefix" --libdir="$prefix/lib" \
  --disable-public-key --disable-shared --disable-documentation --disable-openssl \
  "${nettle_asm[@]}" && make -j"$jobs" libnettle.a && make install-headers install-static) \
  >"$work/build-nettle.log" 2>&1 || {
  tail -n 40 "$work/build-nettle.log" >&2
  echo "mingw-deps: nettle failed to build (log: $work/build-nettle.log)" >&2
  exit 1
}

# expat for Logiqx XML dats: the library only (the package's expat folder).
# Debian builds it with autotools, whose config.h says XML_DTD 1, and its
# patches test "XML_DTD == 1": CMake's header is made to say 1 as well.
expat=$(debian_sources_unpack expat)/expat
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$expat/expat_config.h.cmake"
build expat "$expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
  -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
  -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF

printf '%s' "$built" >"$prefix/stamp"
rm -rf "$work"
echo "mingw-deps: done, in $prefix"
