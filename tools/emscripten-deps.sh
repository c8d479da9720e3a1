#!/usr/bin/env bash
# Builds the codec libraries (zlib, liblzma, libogg, libFLAC, libzstd, libbz2,
# libdeflate), libarchive and libmd (SHA-256) as static WebAssembly libraries
# with emcc, from Debian's own source packages, for the web build. libdeflate
# compresses the PNG pictures as the native build does, byte for byte; zlib
# is libarchive's.
#
#   tools/emscripten-deps.sh PREFIX [TOOLCHAIN_FILE]
#
# The sources come from Debian's source packages (tools/debian-sources.sh:
# the machine's own apt sources, checked by apt and dpkg-source). The
# libraries are built with the project's toolchain file and installed into
# PREFIX, which is kept: a PREFIX with its stamp file (the versions built) is
# left as it is. No emscripten port is used (they download).
#
# Needs apt, dpkg-dev (dpkg-source), CMake and emscripten. Exits non-zero when
# a library could not be had; PREFIX then holds no stamp.
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/debian-sources.sh
source "$project/tools/debian-sources.sh"
packages=(zlib xz-utils libogg flac libzstd bzip2 libarchive libmd libdeflate)
debian_sources_begin emscripten-deps "$project/cmake/emscripten.cmake" "$@"
debian_sources_fetch "$work" emscripten-deps "${packages[@]}"
built=$debian_sources_built
unpack() { debian_sources_unpack "$1"; }

# pkg-config sees the prefix only, never the host's libraries.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

# Libraries are found in the prefix as in emscripten's own sysroot.
build() { debian_sources_cmake "$prefix" "$toolchain" "$jobs" "$@" -DCMAKE_FIND_ROOT_PATH="$prefix"; }

# CMake's test for the byte order cannot read a wasm program: wasm is little
# endian, given as the answer that test would cache.
debian_sources_chd_codecs "$prefix" -DENABLE_THREADS=OFF -DHAVE_is_big=1 -Dis_big=0

# zlib (whose CMake build wants the Windows files that Debian's source
# leaves out) and bzip2 (a Makefile only): their library's sources compiled
# with the compiler that the toolchain file chose for the builds above.
cache=$work/build-zstd/CMakeCache.txt
# c_library NAME DIR ARCHIVE HEADERS DEFINES -- SOURCES...: builds DIR/SOURCES
# with DEFINES into PREFIX/lib/ARCHIVE and installs the HEADERS (lists
# separated by spaces).
c_library() {
  local name=$1 dir=$2 archive=$3 headers=$4 defines=$5 objects=() s
  shift 6
  echo "emscripten-deps: building $name"
  for s in "$@"; do
    # shellcheck disable=SC2086
    "$cc" -O2 -D_FILE_OFFSET_BITS=64 $defines -ffile-prefix-map="$dir"=. -c "$dir/$s" \
      -o "$work/$name-${s%.c}.o" >>"$work/build-$name.log" 2>&1 || {
      tail -n 40 "$work/build-$name.log" >&2
      echo "emscripten-deps: $name failed to build" >&2
      exit 1
    }
    objects+=("$work/$name-${s%.c}.o")
  done
  rm -f "$prefix/lib/$archive"
  "$ar" rcs "$prefix/lib/$archive" "${objects[@]}"
  for s in $headers; do install -m 644 "$dir/$s" "$prefix/include/$s"; done
}
c_library zlib "$(unpack zlib)" libz.a "zlib.h zconf.h" "-DHAVE_UNISTD_H -DHAVE_STDARG_H" -- adler32.c compress.c crc32.c \
  deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c \
  trees.c uncompr.c zutil.c
c_library bzip2 "$(unpack bzip2)" libbz2.a bzlib.h "" -- blocksort.c huffman.c crctable.c \
  randtable.c compress.c decompress.c bzlib.c

# libarchive with the readers' codecs above and nothing else: no crypto, no
# XML, no ACLs or extended attributes, no programs.
build archive "$(unpack libarchive)" -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF \
  -DENABLE_NETTLE=OFF -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LIBXML2=OFF \
  -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_PCRE2POSIX=OFF -DENABLE_LIBGCC=OFF \
  -DENABLE_CNG=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_UNZIP=OFF \
  -DENABLE_XATTR=OFF -DENABLE_ACL=OFF -DENABLE_ICONV=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=ON \
  -DENABLE_ZLIB=ON -DENABLE_BZip2=ON -DENABLE_LZMA=ON -DENABLE_ZSTD=ON \
  -DZLIB_ROOT="$prefix" -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a"
rm -f "$prefix"/lib/libarchive.so* "$prefix"/lib/libarchive.js

# libmd (the pictures' SHA-256) builds with its configure script, told a
# wasm host that its config.sub knows; emcc's link checks need acorn.
md=$(unpack libmd)
echo "emscripten-deps: building md"
ranlib=$(sed -n 's/^CMAKE_RANLIB:[A-Z]*=//p' "$cache")
node_path=$(sed -n 's/^TESK_NODE_MODULES:[A-Z]*=//p' "$cache")
(cd "$md" && NODE_PATH=$node_path CC=$cc AR=$ar RANLIB=$ranlib ./configure --host=wasm32-unknown-none \
  --prefix="$prefix" --disable-shared --enable-static CFLAGS="-O2 -ffile-prefix-map=$md=." &&
  NODE_PATH=$node_path make -j"$jobs" && make install) >"$work/build-md.log" 2>&1 || {
  tail -n 40 "$work/build-md.log" >&2
  echo "emscripten-deps: md failed to build" >&2
  exit 1
}
rm -f "$prefix"/lib/libmd.la

# libdeflate builds with its own Makefile.
debian_sources_deflate "$prefix" "$jobs" "$cc" "$ar" libdeflate.a

printf '%s' "$built" >"$prefix/stamp"
rm -rf "$work"
echo "emscripten-deps: done, in $prefix"
