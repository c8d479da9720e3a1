#!/usr/bin/env bash
# CI for the packages: builds the .deb, the .tar.gz and the Windows zip and
# checks what they hold (both programs, make-sample-disc too; the tarball's
# entries root's; lintian clean of errors and warnings on the .deb), and
# that no .deb is made where its Depends cannot be computed; installs the .deb into a fresh Debian root and runs
# the installed program there on a sample disc made outside it; runs the
# zip's program in a clean Wine prefix on CHD images of that disc (chdman's
# default codecs, cdlz with cdfl, and cdzs from the tests' own writer) and
# compares its pictures with the native run's, and sees it wait for Enter
# when alone on its console, and read a .zip and a .7z of the disc dropped
# on it as the native run reads the disc; and builds the program twice,
# from clones in different folders, to see that it comes out the same byte
# for byte. Runs as root (the fresh root's chroot and mounts). The arm64
# packages are made and checked by .ci/arm64.sh.
# TESK_NATIVE_BUILD and TESK_MINGW_BUILD name other build directories.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
jobs=$(nproc)
native=${TESK_NATIVE_BUILD:-build}
cross=${TESK_MINGW_BUILD:-build-mingw}

work=$(mktemp -d -t tesk-packages.XXXXXX)
wine_prefix=""
cleanup() {
  if [ -n "$wine_prefix" ]; then
    WINEPREFIX=$wine_prefix timeout 30 wineserver -k >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "== the manuals read cleanly"
for page in doc/tesk-extract.1 doc/make-sample-disc.1; do
  lint=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$lint" ] || fail "groff on $page: $lint"
done

echo "== no .deb without its Depends"
# dpkg-shlibdeps hidden (in a mount namespace of this check alone): the
# summary says so, only the tarball is made, and a .deb asked for by name
# fails, naming the package to install.
shlibdeps=$(command -v dpkg-shlibdeps) || fail "dpkg-shlibdeps is not installed (dpkg-dev)"
summary=$(unshare -m sh -c "mount --bind /dev/null '$shlibdeps' && cmake -S . -B '$work/no-shlibdeps' \
  -DBUILD_TESTING=OFF -DTESK_BUILD_TOOLS=OFF")
grep -qF "off  .deb package, its Depends computed by dpkg-shlibdeps (install dpkg-dev)" <<<"$summary" ||
  fail "without dpkg-shlibdeps the configure summary does not say the .deb is off"
grep -qx 'set(CPACK_GENERATOR "TGZ")' "$work/no-shlibdeps/CPackConfig.cmake" ||
  fail "without dpkg-shlibdeps a .deb would still be made"
refused=$(unshare -m sh -c "mount --bind /dev/null '$shlibdeps' && cd '$work/no-shlibdeps' && cpack -G DEB" 2>&1) &&
  fail "without dpkg-shlibdeps cpack -G DEB made a .deb"
grep -q "install dpkg-dev" <<<"$refused" || fail "cpack -G DEB without dpkg-shlibdeps said: $refused"
echo "without dpkg-shlibdeps: no .deb, and cpack -G DEB names dpkg-dev"

echo "== packages"
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j"$jobs" --target package
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$cross" -j"$jobs" --target package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
deb=$native/tesk-extract_${version}_amd64.deb
tgz=$native/tesk-extract-${version}-Linux-x86_64.tar.gz
zip=$cross/tesk-extract-${version}-win64.zip
for f in "$deb" "$tgz" "$zip"; do
  [ -s "$f" ] || fail "$f was not made"
  echo "$(basename "$f"): $(stat -c %s "$f") bytes"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "the .deb depends on more than libc: $depends"
for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the .deb has no $field"
done

listed=(bin/tesk-extract bin/make-sample-disc share/man/man1/tesk-extract.1.gz
  share/man/man1/make-sample-disc.1.gz share/bash-completion/completions/tesk-extract
  share/doc/tesk-extract/README.md share/doc/tesk-extract/copyright
  share/doc/tesk-extract/changelog.gz share/doc/tesk-extract/THIRD-PARTY-NOTICES
  share/doc/tesk-extract/CHANGELOG.md)
deb_files=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
tgz_files=$(tar -tzf "$tgz")
for f in "${listed[@]}"; do
  grep -qx "./usr/$f" <<<"$deb_files" || fail "the .deb lacks usr/$f"
  grep -qx "tesk-extract-${version}-Linux-x86_64/$f" <<<"$tgz_files" || fail "the .tar.gz lacks $f"
done

strangers=$(tar --numeric-owner -tvzf "$tgz" | awk '$2 != "0/0"')
[ -z "$strangers" ] || fail "the .tar.gz has entries not owned by root: $strangers"

echo "== lintian"
command -v lintian >/dev/null || fail "lintian is not installed"
if ! lint=$(lintian -EvIL +pedantic --fail-on error,warning "$deb" 2>&1); then
  fail "lintian on $(basename "$deb"): $(grep -v '^N: ' <<<"$lint")"
fi
grep -E '^[IPX]: ' <<<"$lint" || true
echo "lintian: no error or warning"

echo "zip contents:"
unzip -Z1 "$zip" | sed 's/^/  /'
[ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = \
  "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt make-sample-disc.exe report.schema.json tesk-extract.exe " ] ||
  fail "the zip holds other files than the two programs, the three texts and the report's schema"
mkdir "$work/win"
unzip -q "$zip" -d "$work/win"
if x86_64-w64-mingw32-objdump -h "$work/win/tesk-extract.exe" | grep -q '\.debug'; then
  fail "the zip's program keeps debug sections"
fi
for text in README LICENSE THIRD-PARTY-NOTICES; do
  file=$work/win/$text.txt
  [ "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" ] || fail "$text.txt has lines without CR LF"
done
# README.txt is the Windows user's guide, not the developers' README.
for says in 'set TESK_DRIVE_Q=C:\' 'disc1.7z' '$env:TESK_DRIVE_Q' '%ERRORLEVEL%' 'make-sample-disc C:\' '終了ステータス'; do
  grep -qF "$says" "$work/win/README.txt" || fail "the zip's README.txt does not say $says"
done
if grep -qE 'apt-get|cmake|TESK_DRIVE_Q=~' "$work/win/README.txt"; then
  fail "the zip's README.txt has the developers' commands"
fi

echo "== sample disc and its images"
cmake --build "$native" -j"$jobs" --target make-sample-disc chd-bench-tool >/dev/null
"$native/tools/make-sample-disc" "$work/disc" >/dev/null
if command -v genisoimage >/dev/null; then
  genisoimage -quiet -o "$work/disc.iso" "$work/disc"
else
  xorriso -as mkisofs -quiet -o "$work/disc.iso" "$work/disc"
fi
chdman createcd -i "$work/disc.iso" -o "$work/default.chd" >/dev/null 2>&1
chdman createcd -c cdlz,cdfl -i "$work/disc.iso" -o "$work/cdlz-cdfl.chd" >/dev/null 2>&1
"$native/bench/chd-bench-tool" recode "$work/default.chd" "$work/cdzs.chd" cdzs
"$native/tesk-extract" -q -o "$work/native" "$work/disc"
pictures=$(find "$work/native" -type f | wc -l)
[ "$pictures" = 25 ] || fail "the native run wrote $pictures pictures, not 25"

echo "== the .deb in a fresh Debian root"
# shellcheck source=fresh-root.sh
source .ci/fresh-root.sh
root="$(fresh_root_cache)/packages-root"
fresh_root_leave "$root" 2>/dev/null || true
fresh_root_enter "$root"
# The fresh root's own exit trap took the place of this script's: both run.
trap 'fresh_root_cleanup || true; cleanup' EXIT
cp "$deb" "$root/tmp/"
cp -r "$work/disc" "$root/disc"
fresh_root_run "$root" "apt-get update -qq && apt-get install -y -qq --no-install-recommends man-db \
  >/dev/null && dpkg -i /tmp/$(basename "$deb") >/dev/null && man -w tesk-extract && \
  man -w make-sample-disc && tesk-extract --version && tesk-extract -q -o /out /disc && \
  make-sample-disc /own-disc >/dev/null && tesk-extract -q -o /own-out /own-disc"
for out in out own-out; do
  pictures=$(find "$root/$out" -type f | wc -l)
  [ "$pictures" = 25 ] || fail "the installed program wrote $pictures pictures into /$out, not 25"
  diff -r "$work/native" "$root/$out" >/dev/null || fail "the installed program's pictures in /$out differ"
done
fresh_root_leave "$root"
echo "installed and run, on the build's sample disc and on the package's own: 25 pictures, as the build's"

echo "== the zip's program in a clean Wine prefix"
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || fail "Wine is not installed"
wine_prefix=$work/wine-prefix
export WINEPREFIX=$wine_prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || true
codecs=$(cd "$work" && timeout 120 "$wine" win/tesk-extract.exe --version </dev/null | tr -d '\r')
echo "$codecs"
for codec in cdlz cdzl cdfl cdzs; do
  grep -qw "$codec" <<<"$codecs" || fail "the zip's program does not read $codec"
done
for image in default cdlz-cdfl cdzs; do
  (cd "$work" && timeout 120 "$wine" win/tesk-extract.exe -q -o "wine-$image" "$image.chd" </dev/null)
  diff -r "$work/native" "$work/wine-$image" >/dev/null ||
    fail "the zip's program's pictures from $image.chd differ from the native run's"
  echo "$image.chd: the pictures equal the native run's"
done

# The zip's own sample disc maker gives the same disc.
(cd "$work" && timeout 120 "$wine" win/make-sample-disc.exe wine-disc </dev/null >/dev/null &&
  timeout 120 "$wine" win/tesk-extract.exe -q -o wine-own wine-disc </dev/null)
diff -r "$work/native" "$work/wine-own" >/dev/null ||
  fail "the zip's programs' pictures from the zip's sample disc differ from the native run's"
echo "the zip's make-sample-disc.exe: its disc gives the native run's pictures"

# Alone on a console (Wine's own, started from a terminal, as a double-click
# starts it on Windows): the folder's full path, then a wait for Enter. The
# key is pressed again and again until the program has ended.
desktop=$(cd "$work" && { while sleep 1; do printf '\r'; done; } |
  timeout 120 script -qec "'$wine' win/tesk-extract.exe -q -o desk default.chd" /dev/null | tr -d '\r' || true)
folder="Z:$(tr / '\\' <<<"$work/desk")"
grep -qF "$folder" <<<"$desktop" && grep -qF "Press Enter to close." <<<"$desktop" ||
  fail "alone on its console, the program did not name $folder and wait: $desktop"
echo "alone on its console: named $folder and waited for Enter"

# A .zip and a .7z of the disc dropped on the zip's program: the native
# run's pictures, byte for byte, in the folder of the archive's name beside it.
mkdir -p "$work/drop-zip" "$work/drop-7z"
(cd "$work/disc" && zip -qr "$work/drop-zip/disc.zip" . && 7zz a -t7z -bd -bso0 "$work/drop-7z/disc.7z" .)
for archive in drop-zip/disc.zip drop-7z/disc.7z; do
  dropped="Z:$(tr / '\\' <<<"$work/$archive")"
  (cd "$work" && { while sleep 1; do printf '\r'; done; } |
    timeout 120 script -qec "'$wine' win/tesk-extract.exe '$dropped'" /dev/null >/dev/null || true)
  diff -r "$work/native" "$work/$(dirname "$archive")/disc" >/dev/null ||
    fail "$archive dropped on the zip's program: not the native run's pictures beside it"
  echo "$archive dropped on the zip's program: the native run's 25 pictures beside it"
done

echo "== reproducible: two builds in different folders"
built=()
for where in a/tesk-extract b/elsewhere/sources; do
  git clone -q "$project" "$work/$where"
  dir="$work/$where/build-$RANDOM"
  cmake -S "$work/$where" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DTESK_BUILD_TOOLS=OFF >/dev/null
  cmake --build "$dir" -j"$jobs" --target tesk-extract >/dev/null
  built+=("$dir/tesk-extract")
done
cmp "${built[0]}" "${built[1]}" || fail "two builds of the same sources differ"
echo "tesk-extract: the same bytes from both ($(stat -c %s "${built[0]}") bytes)"
echo "packages: passed"
