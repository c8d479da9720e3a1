#!/usr/bin/env bash
# CI for the arm64 Linux packages: adds the arm64 architecture and installs
# Debian's cross compiler, qemu's user mode and the arm64 libraries that the
# program links (multiarch); cross-builds the program and the unit tests
# with cmake/aarch64-linux-gnu.cmake and runs the tests under qemu; makes
# the arm64 .deb and .tar.gz and checks them against the amd64 ones (the
# same files, an arm64 Architecture, Depends on libc alone, the same lintian
# verdict); runs the programs out of both packages under qemu on the
# sample disc, as a folder, a zip and a CHD image, in BMP and PNG, against
# the amd64 build's pictures byte for byte; and installs the .deb into a
# fresh arm64 Debian root (mmdebstrap, its programs under qemu too) and runs
# it there. Runs as root.
# TESK_NATIVE_BUILD and TESK_ARM64_BUILD name other build directories.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
native=${TESK_NATIVE_BUILD:-build}
cross=${TESK_ARM64_BUILD:-build-arm64}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The script again, inside the namespace below with qemu registered: the
# .deb installed into a fresh arm64 Debian root and run there on the sample
# disc, and on the disc of its own make-sample-disc, against the amd64
# build's pictures.
if [ "${1:-}" = --in-fresh-root ]; then
  deb=$2 disc=$3 pictures=$4
  # shellcheck source=fresh-root.sh
  source .ci/fresh-root.sh
  root="$(fresh_root_cache)/arm64-root"
  fresh_root_leave "$root" 2>/dev/null || true
  fresh_root_enter "$root" arm64
  cp "$deb" "$root/tmp/"
  cp -r "$disc" "$root/disc"
  fresh_root_run "$root" "dpkg --print-architecture && dpkg -i /tmp/$(basename "$deb") >/dev/null && \
    tesk-extract --version | head -1 && tesk-extract -q -o /out /disc && \
    make-sample-disc /own-disc >/dev/null && tesk-extract -q -o /own-out /own-disc"
  for out in out own-out; do
    diff -r "$pictures" "$root/$out" >/dev/null || fail "the installed program's pictures in /$out differ"
  done
  fresh_root_leave "$root"
  exit 0
fi

work=$(mktemp -d -t tesk-arm64.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== the arm64 architecture and its packages"
# The libraries of the amd64 package (cmake/), whose static archives are
# linked in, and the target's pkg-config.
libraries=(zlib1g-dev libdeflate-dev liblzma-dev libflac-dev libogg-dev libzstd-dev libmd-dev
  libarchive-dev libacl1-dev liblz4-dev libbz2-dev nettle-dev libexpat1-dev pkgconf)
wanted=(crossbuild-essential-arm64 qemu-user-static "${libraries[@]/%/:arm64}")
update=false
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
  update=true
fi
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
elif $update; then
  apt-get update -qq
fi
qemu=$(command -v qemu-aarch64-static) || fail "qemu-aarch64-static is not installed"

echo "== cross-build ($cross)"
# GCC 12's -Wrestrict warns falsely in GoogleTest's own sources for arm64:
# that one stays a warning, every other one fails.
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=-Werror -Wno-error=restrict"
cmake --build "$cross" -j"$jobs"
cmake --build "$cross" -j"$jobs" --target package

echo "== unit tests under qemu"
# The tests start the programs they test, arm64 programs, which the kernel
# hands to qemu once qemu is registered for them (binfmt_misc). That is done
# in user, mount and process namespaces of this step's own (Linux 6.7 and
# later), the machine's registrations left as they are; root there is root
# outside, with the other users mapped too for the tests that drop to one.
# On an older kernel the machine's own registration serves, where it has
# one. Left out: the address-space limit, which qemu's own mappings fill.
in_qemu_namespace() {
  local fifo pid
  fifo=$(mktemp -u "$work/go.XXXXXX")
  mkfifo "$fifo"
  unshare --user --mount --pid --fork --mount-proc sh -c 'read -r _ <"$0" &&
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc &&
    cat /usr/lib/binfmt.d/qemu-aarch64.conf >/proc/sys/fs/binfmt_misc/register && exec "$@"' \
    "$fifo" "$@" &
  pid=$!
  while [ "$(readlink "/proc/$pid/ns/user")" = "$(readlink /proc/self/ns/user)" ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  echo "0 0 65536" >"/proc/$pid/uid_map"
  echo "0 0 65536" >"/proc/$pid/gid_map"
  echo go >"$fifo"
  wait "$pid"
}
qemu_runs=true
if unshare --user --map-root-user --mount \
  sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>/dev/null; then
  with_qemu() { in_qemu_namespace "$@"; }
elif [ -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]; then
  with_qemu() { "$@"; }
else
  qemu_runs=false
  echo "this kernel gives no binfmt_misc of a user namespace's own, nor has qemu registered:"
  echo "the unit tests were built, not run, and the fresh root is left out"
fi
if $qemu_runs; then
  with_qemu ctest --test-dir "$cross" --output-on-failure -j"$jobs" \
    -E '^HostileOutput\.PngRunWithinAnAddressSpaceLimit$'
fi

echo "== the packages against the amd64 ones"
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j"$jobs" --target package make-sample-disc >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cross/CMakeCache.txt")
deb=$cross/tesk-extract_${version}_arm64.deb
tgz=$cross/tesk-extract-${version}-Linux-aarch64.tar.gz
for f in "$deb" "$tgz"; do
  [ -s "$f" ] || fail "$f was not made"
  echo "$(basename "$f"): $(stat -c %s "$f") bytes"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "the .deb's Architecture is not arm64"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "the .deb depends on more than libc: $depends"
amd64_deb=$native/tesk-extract_${version}_amd64.deb
amd64_tgz=$native/tesk-extract-${version}-Linux-x86_64.tar.gz
diff <(dpkg-deb -c "$amd64_deb" | awk '{ print $6 }') <(dpkg-deb -c "$deb" | awk '{ print $6 }') ||
  fail "the arm64 .deb holds other files than the amd64 one"
diff <(tar -tzf "$amd64_tgz" | sed 's/-Linux-x86_64/-Linux-aarch64/') <(tar -tzf "$tgz") ||
  fail "the arm64 .tar.gz holds other files than the amd64 one"
strangers=$(tar --numeric-owner -tvzf "$tgz" | awk '$2 != "0/0"')
[ -z "$strangers" ] || fail "the .tar.gz has entries not owned by root: $strangers"

command -v lintian >/dev/null || fail "lintian is not installed"
lint=$(lintian -EvIL +pedantic --fail-on error,warning "$deb" 2>&1) ||
  fail "lintian on $(basename "$deb"): $(grep -v '^N: ' <<<"$lint")"
amd64_lint=$(lintian -EvIL +pedantic "$amd64_deb" 2>&1 || true)
tags() { grep -E '^[EWIPX]: ' || true; }
diff <(tags <<<"$amd64_lint") <(tags <<<"$lint") || fail "lintian's tags differ from the amd64 .deb's"
tags <<<"$lint"
echo "lintian: no error or warning, the amd64 .deb's tags"

dpkg-deb -x "$deb" "$work/deb"
mkdir "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
for program in "$work"/deb/usr/bin/* "$work"/tgz/*/bin/*; do
  header=$(aarch64-linux-gnu-readelf -hSd "$program")
  grep -q 'Machine:.*AArch64' <<<"$header" || fail "$program is not an arm64 program"
  if grep -qE '\.(symtab|comment|debug)' <<<"$header"; then
    fail "$program keeps its symbols, notes of the compilers or debug sections"
  fi
  for library in $(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$header"); do
    case $library in
      libc.so.6 | libm.so.6 | ld-linux-aarch64.so.1) ;;
      *) fail "$(basename "$program") needs $library beside the C library" ;;
    esac
  done
done

echo "== the packages' programs under qemu on the sample disc"
"$native/tools/make-sample-disc" "$work/disc" >/dev/null
(cd "$work/disc" && zip -qr "$work/disc.zip" .)
sources=(disc disc.zip)
if command -v chdman >/dev/null; then
  if command -v genisoimage >/dev/null; then
    genisoimage -quiet -o "$work/disc.iso" "$work/disc"
  else
    xorriso -as mkisofs -quiet -o "$work/disc.iso" "$work/disc"
  fi
  chdman createcd -i "$work/disc.iso" -o "$work/disc.chd" >/dev/null 2>&1
  sources+=(disc.chd)
fi
"$native/tesk-extract" -q -o "$work/amd64" "$work/disc"
"$native/tesk-extract" -q -f png -s -o "$work/amd64-png" "$work/disc"
pictures=$(find "$work/amd64" -type f | wc -l)
[ "$pictures" = 25 ] || fail "the amd64 run wrote $pictures pictures, not 25"
for bin in "$work"/deb/usr/bin "$work"/tgz/*/bin; do
  from=$(basename "$(dirname "$(dirname "$bin")")")
  for source in "${sources[@]}"; do
    out=$work/arm64-$from-$source
    "$qemu" "$bin/tesk-extract" -q -o "$out" "$work/$source"
    diff -r "$work/amd64" "$out" >/dev/null || fail "the $from program's pictures from $source differ"
  done
  "$qemu" "$bin/tesk-extract" -q -f png -s -o "$work/arm64-$from-png" "$work/disc"
  diff -r "$work/amd64-png" "$work/arm64-$from-png" >/dev/null ||
    fail "the $from program's PNG pictures or their SHA256SUMS differ"
  "$qemu" "$bin/make-sample-disc" "$work/disc-$from" >/dev/null
  diff -r "$work/disc" "$work/disc-$from" >/dev/null || fail "the $from make-sample-disc made another disc"
  echo "$from: 25 pictures from ${sources[*]}, in BMP and PNG, as the amd64 build's; the same sample disc"
done

if $qemu_runs; then
  echo "== the .deb in a fresh arm64 Debian root"
  with_qemu bash .ci/arm64.sh --in-fresh-root "$deb" "$work/disc" "$work/amd64"
  echo "installed and run, on the build's sample disc and on the package's own: 25 pictures, as the amd64 build's"
fi
echo "arm64: passed"
