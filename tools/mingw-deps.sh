#!/usr/bin/env bash
# Builds the CHD codec libraries (liblzma, libogg, libFLAC, libzstd),
# libdeflate, and libarchive with libbz2 for the archive readers, as static
# MinGW-w64 libraries from Debian's own source packages, for the Windows
# cross-build.
#
#   tools/mingw-deps.sh PREFIX [TOOLCHAIN_FILE]
#
# The sources are fetched with apt-get source --download-only through a
# private apt configuration whose deb-src entries are the machine's own
# configured Debian sources with their type changed, so no mirror is named
# here; apt checks each .dsc against the signed Sources index, and dpkg-source
# unpacks only what apt verified. The libraries are built with the project's
# toolchain file and installed into PREFIX, which is kept: a PREFIX with its
# stamp file (the versions built) is left as it is.
#
# Needs apt, dpkg-dev (dpkg-source), CMake and g++-mingw-w64-x86-64. Exits
# non-zero when a library could not be had; PREFIX then holds no stamp.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 PREFIX [TOOLCHAIN_FILE]" >&2
  exit 2
fi
project=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
toolchain=${2:-$project/cmake/mingw-w64-x86_64.cmake}
packages=(xz-utils libogg flac libzstd libdeflate bzip2 libarchive)
jobs=$(($(nproc) < 8 ? $(nproc) : 8))

if [ -s "$prefix/stamp" ]; then
  # A prefix built before a library joined the list is built again.
  missing=""
  for p in "${packages[@]}"; do
    grep -q "^$p " "$prefix/stamp" || missing+=" $p"
  done
  if [ -z "$missing" ]; then
    echo "mingw-deps: $prefix is built already (remove it to build again)"
    touch "$prefix/stamp"
    exit 0
  fi
  echo "mingw-deps: $prefix lacks$missing: building it again"
  rm -f "$prefix/stamp"
fi
work=$prefix/work
mkdir -p "$work"

# The private apt configuration: its own lists, cache and sources; the
# machine's keyrings and trust settings as they are.
apt_dir=$work/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
eval "$(apt-config shell etc Dir::Etc/d list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
found=0
# One-line format: the deb lines become deb-src lines.
for f in "$list" "$parts"/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list.d/src.list"
  found=1
done
# deb822 format: a stanza whose Types hold deb gets deb-src instead.
for f in "$parts"/*.sources; do
  [ -f "$f" ] || continue
  sed -E 's/^(Types:.*[[:space:]])deb([[:space:]]|$)/\1deb-src\2/; s/^Types:[[:space:]]*deb([[:space:]]|$)/Types: deb-src\1/' \
    "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  found=1
done
if [ "$found" = 0 ]; then
  echo "mingw-deps: the machine's apt configuration names no sources" >&2
  exit 1
fi
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::State::lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
Dir::State::status "/dev/null";
EOF
apt_get() { APT_CONFIG=$apt_dir/apt.conf apt-get -q "$@"; }

echo "mingw-deps: reading the source indexes"
apt_get update >"$work/apt-update.log" 2>&1 || {
  cat "$work/apt-update.log" >&2
  exit 1
}

src=$work/src
rm -rf "$src"
mkdir -p "$src"
# Each package at the newest version that the mirror serves: a mirror may
# index an update whose files it does not carry.
built=""
for p in "${packages[@]}"; do
  mapfile -t versions < <(APT_CONFIG=$apt_dir/apt.conf apt-cache showsrc --only-source "$p" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -urV)
  fetched=""
  for v in "${versions[@]}"; do
    echo "mingw-deps: fetching $p $v"
    if (cd "$src" && apt_get source --download-only "$p=$v" >"$work/fetch-$p.log" 2>&1); then
      fetched=$v
      break
    fi
    rm -f "$src/$p"_*
  done
  if [ -z "$fetched" ]; then
    [ -f "$work/fetch-$p.log" ] && cat "$work/fetch-$p.log" >&2
    echo "mingw-deps: source package $p could not be fetched" >&2
    exit 1
  fi
  built+="$p $fetched"$'\n'
done

# Unpacks a fetched source package with Debian's patches applied; prints its
# folder. dpkg-source checks the files against the .dsc.
unpack() {
  local dsc
  dsc=$(ls "$src"/"$1"_*.dsc)
  (cd "$src" && dpkg-source -x "$dsc" "$1" >>"$work/fetch-$1.log" 2>&1) || {
    cat "$work/fetch-$1.log" >&2
    exit 1
  }
  echo "$src/$1"
}

# pkg-config sees the prefix only, never the host's libraries.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

# Builds one CMake project from its source folder into the prefix;
# extra_cflags, when set, adds to its C flags.
build() {
  local name=$1 dir=$2
  shift 2
  echo "mingw-deps: building $name"
  cmake -S "$dir" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_TESTING=OFF -DCMAKE_C_FLAGS="-O2 -ffile-prefix-map=$dir=. ${extra_cflags:-}" "$@" \
    >"$work/build-$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j"$jobs" >>"$work/build-$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/build-$name.log" 2>&1 || {
    tail -n 40 "$work/build-$name.log" >&2
    echo "mingw-deps: $name failed to build (log: $work/build-$name.log)" >&2
    exit 1
  }
}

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

# bzip2's library is its seven C files; BZ_EXPORT makes bzlib.h declare
# plain functions on Windows rather than pointers into a DLL.
bzip2=$(unpack bzip2)
echo "mingw-deps: building bzip2"
(
  set -e
  cd "$bzip2"
  for f in blocksort huffman crctable randtable compress decompress bzlib; do
    "$cc" -O2 -DBZ_EXPORT -ffile-prefix-map="$bzip2"=. -c "$f.c" -o "$work/bz2-$f.o"
  done
  rm -f "$work/libbz2.a"
  "$ar" rcs "$work/libbz2.a" "$work"/bz2-*.o
) >"$work/build-bzip2.log" 2>&1 || {
  tail -n 40 "$work/build-bzip2.log" >&2
  echo "mingw-deps: bzip2 failed to build" >&2
  exit 1
}
install -m 644 "$work/libbz2.a" "$prefix/lib/libbz2.a"
install -m 644 "$bzip2/bzlib.h" "$prefix/include/bzlib.h"

# libarchive with the codecs above and MinGW's static zlib (where the
# compiler finds it), each named: the toolchain file roots every search in
# MinGW's own folder. No crypto (an
# encrypted member is refused, not decrypted), no network, no XML (the XAR
# reader), no iconv, and none of its programs. The headers of the static
# liblzma and libbz2 then declare no DLL imports.
zlib=$(realpath "$("$cc" -print-file-name=libz.a)")
extra_cflags="-DLZMA_API_STATIC -DBZ_EXPORT" build archive "$(unpack libarchive)" \
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF \
  -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF \
  -DENABLE_PCREPOSIX=OFF -DENABLE_PCRE2POSIX=OFF -DENABLE_LibGCC=OFF -DENABLE_ICONV=OFF \
  -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
  -DENABLE_UNZIP=OFF -DENABLE_TEST=OFF \
  -DZLIB_INCLUDE_DIR="$(dirname "$(dirname "$zlib")")/include" -DZLIB_LIBRARY="$zlib" \
  -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
  -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
  -DZSTD_INCLUDE_DIR="$prefix/include" -DZSTD_LIBRARY="$prefix/lib/libzstd.a"
# Its static library under the name the build looks for; the DLL it also
# builds is not wanted.
mv "$prefix/lib/libarchive_static.a" "$prefix/lib/libarchive.a"
rm -f "$prefix/lib/libarchive.dll.a" "$prefix/bin/libarchive.dll"

printf '%s' "$built" >"$prefix/stamp"
rm -rf "$work"
echo "mingw-deps: done, in $prefix"
