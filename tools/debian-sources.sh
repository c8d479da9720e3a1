# Fetches and unpacks Debian source packages for the cross-builds' codec
# libraries (tools/mingw-deps.sh, tools/emscripten-deps.sh); sourced by them.
#
#   debian_sources_begin NAME DEFAULT_TOOLCHAIN PREFIX [TOOLCHAIN_FILE]
#       takes the script's arguments: sets $prefix, $toolchain, $jobs and
#       $work (made); ends the script when PREFIX's stamp names every one of
#       the script's $packages already
#   debian_sources_fetch WORK NAME PACKAGE...   fetches each package into WORK/src;
#                                               sets $debian_sources_built
#   debian_sources_unpack PACKAGE               unpacks one; prints its folder
#
# The sources are fetched with apt-get source --download-only through a
# private apt configuration whose deb-src entries are the machine's own
# configured Debian sources with their type changed, so no mirror is named
# here; apt checks each .dsc against the signed Sources index, and dpkg-source
# unpacks only what apt verified. NAME prefixes the messages.

debian_sources_begin() {
  local name=$1 default_toolchain=$2
  shift 2
  if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 PREFIX [TOOLCHAIN_FILE]" >&2
    exit 2
  fi
  mkdir -p "$1"
  prefix=$(cd "$1" && pwd)
  toolchain=${2:-$default_toolchain}
  jobs=$(($(nproc) < 8 ? $(nproc) : 8))
  if [ -s "$prefix/stamp" ]; then
    # A prefix built before a library joined the list is built again.
    local missing="" p
    for p in "${packages[@]}"; do
      grep -q "^$p " "$prefix/stamp" || missing+=" $p"
    done
    if [ -z "$missing" ]; then
      echo "$name: $prefix is built already (remove it to build again)"
      touch "$prefix/stamp"
      exit 0
    fi
    echo "$name: $prefix lacks$missing: building it again"
    rm -f "$prefix/stamp"
  fi
  work=$prefix/work
  mkdir -p "$work" "$prefix/lib" "$prefix/include"
}

debian_sources_fetch() {
  local work=$1 name=$2
  shift 2
  debian_sources_work=$work
  debian_sources_name=$name
  # The private apt configuration: its own lists, cache and sources; the
  # machine's keyrings and trust settings as they are.
  local apt_dir=$work/apt
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  local etc list parts
  eval "$(apt-config shell etc Dir::Etc/d list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  local found=0 f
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
    echo "$name: the machine's apt configuration names no sources" >&2
    exit 1
  fi
  cat >"$apt_dir/apt.conf" <<CONF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::State::lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
Dir::State::status "/dev/null";
CONF

  echo "$name: reading the source indexes"
  APT_CONFIG=$apt_dir/apt.conf apt-get -q update >"$work/apt-update.log" 2>&1 || {
    cat "$work/apt-update.log" >&2
    exit 1
  }

  local src=$work/src
  rm -rf "$src"
  mkdir -p "$src"
  # Each package at the newest version that the mirror serves: a mirror may
  # index an update whose files it does not carry.
  debian_sources_built=""
  local p v fetched versions
  for p in "$@"; do
    mapfile -t versions < <(APT_CONFIG=$apt_dir/apt.conf apt-cache showsrc --only-source "$p" 2>/dev/null |
      sed -n 's/^Version: //p' | sort -urV)
    fetched=""
    for v in "${versions[@]}"; do
      echo "$name: fetching $p $v"
      if (cd "$src" && APT_CONFIG=$apt_dir/apt.conf apt-get -q source --download-only "$p=$v" \
        >"$work/fetch-$p.log" 2>&1); then
        fetched=$v
        break
      fi
      rm -f "$src/$p"_*
    done
    if [ -z "$fetched" ]; then
      [ -f "$work/fetch-$p.log" ] && cat "$work/fetch-$p.log" >&2
      echo "$name: source package $p could not be fetched" >&2
      exit 1
    fi
    debian_sources_built+="$p $fetched"$'\n'
  done
}

# Unpacks a fetched source package with Debian's patches applied; prints its
# folder. dpkg-source checks the files against the .dsc.
debian_sources_unpack() {
  local src=$debian_sources_work/src dsc
  dsc=$(ls "$src"/"$1"_*.dsc)
  (cd "$src" && dpkg-source -x "$dsc" "$1" >>"$debian_sources_work/fetch-$1.log" 2>&1) || {
    cat "$debian_sources_work/fetch-$1.log" >&2
    exit 1
  }
  echo "$src/$1"
}

# Builds one CMake project from its source folder into PREFIX, static, with
# TOOLCHAIN_FILE; its log goes to the work folder. extra_cflags, when set,
# adds to its C flags; first_target, when set, is built alone before the rest
# (two targets that write one file must not be linked at once).
#
#   debian_sources_cmake PREFIX TOOLCHAIN_FILE JOBS NAME SOURCE_DIR [CMAKE_ARG...]
debian_sources_cmake() {
  local prefix=$1 toolchain=$2 jobs=$3 name=$4 dir=$5
  local work=$debian_sources_work
  shift 5
  echo "$debian_sources_name: building $name"
  cmake -S "$dir" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_TESTING=OFF -DCMAKE_C_FLAGS="-O2 -ffile-prefix-map=$dir=. ${extra_cflags:-}" "$@" \
    >"$work/build-$name.log" 2>&1 &&
    { [ -z "${first_target:-}" ] ||
      cmake --build "$work/build-$name" -j"$jobs" --target "$first_target" \
        >>"$work/build-$name.log" 2>&1; } &&
    cmake --build "$work/build-$name" -j"$jobs" >>"$work/build-$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/build-$name.log" 2>&1 || {
    tail -n 40 "$work/build-$name.log" >&2
    echo "$debian_sources_name: $name failed to build (log: $work/build-$name.log)" >&2
    exit 1
  }
}

# Builds libdeflate with its own Makefile, with the compiler CC and archiver
# AR, and installs its static library (TARGET, as that Makefile names it for
# the host) into PREFIX as libdeflate.a.
#
#   debian_sources_deflate PREFIX JOBS CC AR TARGET
debian_sources_deflate() {
  local prefix=$1 jobs=$2 cc=$3 ar=$4 target=$5 deflate
  local work=$debian_sources_work
  deflate=$(debian_sources_unpack libdeflate)
  echo "$debian_sources_name: building deflate"
  make -C "$deflate" -j"$jobs" CC="$cc" AR="$ar" CFLAGS="-O2 -ffile-prefix-map=$deflate=." \
    "$target" >"$work/build-deflate.log" 2>&1 || {
    tail -n 40 "$work/build-deflate.log" >&2
    echo "$debian_sources_name: deflate failed to build" >&2
    exit 1
  }
  install -m 644 "$deflate/$target" "$prefix/lib/libdeflate.a"
  install -m 644 "$deflate/libdeflate.h" "$prefix/include/libdeflate.h"
}

# Builds the CHD codecs (liblzma, libogg, libFLAC, libzstd) with the script's
# own build function (NAME SOURCE_DIR CMAKE_ARG..., as debian_sources_cmake
# takes them); XZ_ARGs go to liblzma's. Then sets $cc and $ar to the compiler
# and archiver that the toolchain file chose.
#
#   debian_sources_chd_codecs PREFIX [XZ_ARG...]
debian_sources_chd_codecs() {
  local prefix=$1 zstd cache
  shift
  build xz "$(debian_sources_unpack xz-utils)" -DENABLE_NLS=OFF -DCREATE_XZ_SYMLINKS=OFF \
    -DCREATE_LZMA_SYMLINKS=OFF "$@"
  build ogg "$(debian_sources_unpack libogg)" -DINSTALL_DOCS=OFF
  build flac "$(debian_sources_unpack flac)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOCS=OFF -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF \
    -DWITH_FORTIFY_SOURCE=OFF -DOGG_INCLUDE_DIR="$prefix/include" \
    -DOGG_LIBRARY="$prefix/lib/libogg.a"
  zstd=$(debian_sources_unpack libzstd)
  build zstd "$zstd/build/cmake" -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON \
    -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF
  cache=$debian_sources_work/build-zstd/CMakeCache.txt
  cc=$(sed -n 's/^CMAKE_C_COMPILER:[A-Z]*=//p' "$cache")
  ar=$(sed -n 's/^CMAKE_AR:[A-Z]*=//p' "$cache")
}

# Builds a library from some of its C files with the compiler $cc and the
# archiver $ar (debian_sources_chd_codecs sets them) into PREFIX/lib/ARCHIVE,
# and installs its HEADERS (the lists separated by spaces).
#
#   debian_sources_c_library PREFIX NAME DIR ARCHIVE HEADERS DEFINES -- SOURCE...
debian_sources_c_library() {
  local prefix=$1 name=$2 dir=$3 archive=$4 headers=$5 defines=$6 objects=() s
  local work=$debian_sources_work
  shift 7
  echo "$debian_sources_name: building $name"
  for s in "$@"; do
    # shellcheck disable=SC2086
    "$cc" -O2 -D_FILE_OFFSET_BITS=64 $defines -ffile-prefix-map="$dir"=. -c "$dir/$s" \
      -o "$work/$name-${s%.c}.o" >>"$work/build-$name.log" 2>&1 || {
      tail -n 40 "$work/build-$name.log" >&2
      echo "$debian_sources_name: $name failed to build" >&2
      exit 1
    }
    objects+=("$work/$name-${s%.c}.o")
  done
  rm -f "$prefix/lib/$archive"
  "$ar" rcs "$prefix/lib/$archive" "${objects[@]}"
  for s in $headers; do install -m 644 "$dir/$s" "$prefix/include/$s"; done
}

# bzip2's library: its seven C files.
#
#   debian_sources_bzip2 PREFIX DEFINES
debian_sources_bzip2() {
  debian_sources_c_library "$1" bzip2 "$(debian_sources_unpack bzip2)" libbz2.a bzlib.h "$2" -- \
    blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c
}

# libarchive with the readers' codecs that the prefix holds and nothing else,
# built with the script's build function: no crypto (an encrypted member is
# refused, not decrypted), no network, no XML (the XAR reader), no iconv, no
# ACLs or extended attributes, and none of its programs. CMAKE_ARGs name the
# codecs' libraries.
#
#   debian_sources_archive CMAKE_ARG...
debian_sources_archive() {
  build archive "$(debian_sources_unpack libarchive)" \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF \
    -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF \
    -DENABLE_PCREPOSIX=OFF -DENABLE_PCRE2POSIX=OFF -DENABLE_LibGCC=OFF -DENABLE_ICONV=OFF \
    -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
    -DENABLE_UNZIP=OFF -DENABLE_TEST=OFF \
    -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
    -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
    -DZSTD_INCLUDE_DIR="$prefix/include" -DZSTD_LIBRARY="$prefix/lib/libzstd.a" "$@"
}
