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

# pkg-config sees the prefix only, never the host's libraries.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

# Libraries are found in the prefix as in emscripten's own sysroot.
# Configure checks link a program each; linked unoptimized (their optimizer
# passes are most of their time), they take a third as long.
build() {
  debian_sources_cmake "$prefix" "$toolchain" "$jobs" "$@" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_POLICY_DEFAULT_CMP0056=NEW -DCMAKE_EXE_LINKER_FLAGS=-O0
}

# CMake's test for the byte order cannot read a wasm program: wasm is little
# endian, given as the answer that test would cache.
debian_sources_chd_codecs "$prefix" -DENABLE_THREADS=OFF -DHAVE_is_big=1 -Dis_big=0

# zlib, whose CMake build wants the Windows files that Debian's source
# leaves out: its library's C files compiled with the compiler that the
# toolchain file chose for the builds above; bzip2 likewise.
cache=$work/build-zstd/CMakeCache.txt
debian_sources_c_library "$prefix" zlib "$(debian_sources_unpack zlib)" libz.a "zlib.h zconf.h" \
  "-DHAVE_UNISTD_H -DHAVE_STDARG_H" -- adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c \
  gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
debian_sources_bzip2 "$prefix" ""

# libarchive's shared target is a static library here too, of the same file
# as its static one: the static one is linked first, alone.
first_target=archive_static debian_sources_archive -DZLIB_ROOT="$prefix"
rm -f "$prefix"/lib/libarchive.so* "$prefix"/lib/libarchive.js

# libmd (the pictures' SHA-256) builds with its configure script, told a
# wasm host that its config.sub knows; emcc's link checks need acorn.
md=$(debian_sources_unpack libmd)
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
