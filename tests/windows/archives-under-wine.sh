#!/bin/sh
# Discs inside archives, under Wine against the native build: the sample
# disc laid out in each way (its folder at the root and in a subfolder, an
# ISO image, a cue sheet listed before and after its track) and archived by
# each method (Python's zipfile and tarfile, zstd over a tar, 7-Zip's 7zz),
# a playlist of archives, several discs in one archive, members named to
# climb out, and the hostile archives (damaged, cut off, inside another,
# encrypted, a track leading out, zeros named as an image). Both sides get the same arguments; exit statuses, both streams (with
# \ read as / and CR LF as LF) and every file written must agree, every disc
# must give the plain disc's pictures, and each refusal must say its reason.
#
#   archives-under-wine.sh WINDOWS_EXE NATIVE_BUILD_DIR DISC_DIR
#
# Needs python3; the 7z cases need 7zz (Debian: 7zip), the tar.zst one zstd,
# the image layouts genisoimage or xorriso: each left out with a line saying
# so when missing. Environment: TESK_WINE, TESK_TIMEOUT as for the others.
#
# Exit status: 0 when every case agrees, 1 when one does not, 2 for a usage
# error, 3 when Wine or python3 is missing or Wine cannot run Windows
# programs here.
set -u

make_archive=$(cd "$(dirname "$0")/../support" && pwd)/make_archive.py
. "$(dirname "$0")/wine-common.sh"
if ! command -v python3 >/dev/null 2>&1; then
  echo "python3 is not installed: no archives to read" >&2
  exit 3
fi

fresh_prefix tesk-archives-wine

status=0
fail() {
  echo "FAIL: $1"
  status=1
}
have() { command -v "$1" >/dev/null 2>&1; }

# make KIND ARCHIVE FOLDER [rev]: archives the files below FOLDER; rev lists
# them in the reverse order (a cue sheet after its track).
make() {
  m_kind=$1
  out=$2
  folder=$3
  case $m_kind in
    7z-*)
      case $m_kind in
        7z-lzma2-solid) set -- ;;
        7z-lzma-not-solid) set -- -m0=LZMA -ms=off ;;
        7z-ppmd) set -- -m0=PPMd ;;
        7z-bcj-lzma2) set -- -mf=BCJ ;;
      esac
      (cd "$folder" && 7zz a -t7z -bd -bso0 "$@" "$out" .) || exit 2
      ;;
    tar.zst)
      # Python's tarfile writes no Zstandard: zstd compresses its tar.
      zst=$out
      make tar "$zst.tar" "$folder" && zstd -q -f --rm "$zst.tar" -o "$zst" || exit 2
      ;;
    *)
      python3 "$make_archive" "$m_kind" "$out" "$folder" "${4:-fwd}" || exit 2
      ;;
  esac
}

# The layouts: stage/NAME holds what an archive of that layout holds.
stage=$work/stage
mkdir -p "$stage/root" "$stage/subfolder" "$work/a"
cp -R "$disc"/. "$stage/root/"
cp -R "$disc" "$stage/subfolder/GAME"
layouts="root subfolder"
mastering=
if have genisoimage; then
  mastering=genisoimage
elif have xorriso; then
  mastering="xorriso -as mkisofs"
fi
if [ -n "$mastering" ]; then
  mkdir -p "$stage/iso" "$stage/cue/CD"
  $mastering -quiet -o "$stage/iso/Game.iso" "$disc" || exit 2
  cp "$stage/iso/Game.iso" "$stage/cue/CD/Game.bin"
  printf 'FILE "Game.bin" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n' \
    >"$stage/cue/CD/Game.cue"
  layouts="$layouts iso cue"
else
  echo "image layouts left out: neither genisoimage nor xorriso is installed"
fi

# Every method on two layouts, every layout in a zip both ways round; one
# archive a disc, each into the subfolder of its archive's name.
kinds="zip-stored zip-deflate zip-bzip2 zip-lzma tar tar.gz tar.bz2 tar.xz"
if have zstd; then kinds="$kinds tar.zst"; else echo "tar.zst left out: zstd is not installed"; fi
if have 7zz; then
  kinds="$kinds 7z-lzma2-solid 7z-lzma-not-solid 7z-ppmd 7z-bcj-lzma2"
else
  echo "7z cases left out: 7zz is not installed (Debian: 7zip)"
fi
discs=""
for kind in $kinds; do
  for layout in subfolder ${mastering:+cue}; do
    make "$kind" "$work/a/$kind-$layout.arc" "$stage/$layout"
    discs="$discs $kind-$layout.arc"
  done
done
for layout in $layouts; do
  make zip-deflate "$work/a/zip-rev-$layout.arc" "$stage/$layout" rev
  discs="$discs zip-rev-$layout.arc"
done

# Two discs in one archive (a cue sheet and an image); a playlist of
# archives, "file|label" lines too.
several=""
if [ -n "$mastering" ]; then
  mkdir -p "$stage/set/sub"
  cp "$stage/iso/Game.iso" "$stage/set/Disc 1.bin"
  sed 's/Game.bin/Disc 1.bin/' "$stage/cue/CD/Game.cue" >"$stage/set/Disc 1.cue"
  cp "$stage/iso/Game.iso" "$stage/set/sub/Disc 2.iso"
  make zip-deflate "$work/a/set.zip" "$stage/set"
  several="set.zip"
fi
make tar.gz "$work/a/Game (Disc 1).tar.gz" "$stage/root"
make zip-stored "$work/a/Game (Disc 2).zip" "$stage/subfolder"
printf 'Game (Disc 1).tar.gz|Game, first disc\r\nGame (Disc 2).zip\r\n' >"$work/a/games.m3u"

# run NAME ARGUMENTS...: both sides in the archives' folder, each writing
# into out-SIDE/NAME; the streams kept as SIDE-NAME.out and .err.
run() {
  name=$1
  shift
  (cd "$work/a" && LC_ALL=C "$native" -o "../out-native/$name" "$@" \
    >"$work/native-$name.out" 2>"$work/native-$name.err")
  echo $? >"$work/native-$name.status"
  (cd "$work/a" && LC_ALL=C.UTF-8 timeout "$limit" "$wine" "$exe" -o "../out-wine/$name" "$@" \
    </dev/null >"$work/wine-$name.out" 2>"$work/wine-$name.err")
  echo $? >"$work/wine-$name.status"
  same_runs "$name"
  if [ -d "$work/out-native/$name" ] || [ -d "$work/out-wine/$name" ]; then
    diff -r "$work/out-native/$name" "$work/out-wine/$name" >/dev/null 2>&1 ||
      fail "$name: the files written differ"
  fi
}

LC_ALL=C "$native" -q -o "$work/plain" "$disc" >/dev/null 2>&1
[ "$(find "$work/plain" -type f | wc -l)" -eq 25 ] || fail "the plain disc: not 25 pictures natively"

# exits_with NAME STATUS: the Wine run ended with STATUS.
exits_with() {
  [ "$(cat "$work/wine-$1.status")" = "$2" ] && return
  fail "$1: exit status $(cat "$work/wine-$1.status"), not $2"
  tail -n 5 "$work/wine-$1.err.plain"
}

# plain_in SIDE NAME FOLDER: the folder holds the plain disc's pictures.
plain_in() {
  diff -r "$work/plain" "$work/out-$1/$2/$3" >/dev/null 2>&1 ||
    fail "$2: $3 does not hold the plain disc's pictures (under $1)"
}

# shellcheck disable=SC2086
run methods -q $discs
exits_with methods 0
for arc in $discs; do plain_in wine methods "${arc%.arc}"; done
echo "methods and layouts: $(echo $discs | wc -w) archives read under Wine"

# shellcheck disable=SC2086
run several -q $several games.m3u
exits_with several 0
for folder in ${several:+"Disc 1" "Disc 2"} "Game (Disc 1)" "Game (Disc 2)"; do
  plain_in wine several "$folder"
done
echo "${several:+several discs in one archive, and }a playlist of archives"

# The hostile archives: each refused or damaged, with its reason.
hostile=$work/h
mkdir -p "$hostile/iso" "$hostile/prg" "$hostile/inner" "$hostile/out/CD"
python3 -c 'import sys; open(sys.argv[1], "wb").write(bytes(range(256)) * 24)' "$hostile/prg/RESULT.PRG"
if [ -n "$mastering" ]; then cp "$stage/iso/Game.iso" "$hostile/iso/"; else cp -R "$disc"/. "$hostile/iso/"; fi
# flip FILE OFFSET: one byte of the file changed.
flip() {
  python3 -c 'import sys
f = open(sys.argv[1], "r+b"); f.seek(int(sys.argv[2])); b = f.read(1); f.seek(int(sys.argv[2]))
f.write(bytes([b[0] ^ 0x5A]))' "$1" "$2"
}
make zip-stored "$work/a/crc.zip" "$hostile/prg"
flip "$work/a/crc.zip" $((30 + 10 + 2048))
make tar.gz "$work/a/cut.tar.gz" "$hostile/iso"
python3 -c 'import os, sys; os.truncate(sys.argv[1], os.path.getsize(sys.argv[1]) // 2)' "$work/a/cut.tar.gz"
make zip-deflate "$hostile/inner/inner.zip" "$hostile/iso"
make zip-deflate "$work/a/outer.zip" "$hostile/inner"
printf 'FILE "../x.bin" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n' >"$hostile/out/CD/disc.cue"
cp "$hostile/prg/RESULT.PRG" "$hostile/out/x.bin"
make zip-deflate "$work/a/out.zip" "$hostile/out"
cases="crc.zip:the archive's member 'RESULT.PRG' is damaged
cut.tar.gz:damaged
outer.zip:'inner.zip' is an archive inside the archive, which is not searched
out.zip:the cue sheet's track file '../x.bin' is refused"
if have 7zz; then
  (cd "$hostile/iso" && 7zz a -bd -bso0 -psecret -mhe=on "$work/a/locked.7z" . &&
    7zz a -bd -bso0 -psecret -tzip "$work/a/locked.zip" .) || exit 2
  cases="$cases
locked.7z:the archive is encrypted
locked.zip:the archive is encrypted"
fi
# A quarter gigabyte of zeros named as an image, in a zip64 member.
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("disc.iso", "w", force_zip64=True) as f:
        for _ in range(256): f.write(bytes(1 << 20))' "$work/a/zeros.zip" || exit 2
cases="$cases
zeros.zip:not a disc image"
echo "$cases" | while IFS=: read -r arc says; do
  run "hostile-$arc" -q "$arc"
  [ "$(cat "$work/wine-hostile-$arc.status")" = 1 ] || echo "FAIL: $arc: exit status not 1"
  grep -qF "$says" "$work/wine-hostile-$arc.err.plain" || echo "FAIL: $arc: does not say: $says"
  [ -z "$(find "$work/out-wine/hostile-$arc" -type f 2>/dev/null)" ] || echo "FAIL: $arc: pictures written"
done >"$work/hostile.log"
cat "$work/hostile.log"
grep -q '^FAIL' "$work/hostile.log" && status=1
echo "hostile archives: $(echo "$cases" | wc -l) cases"

# Names inside are never host paths: members named to climb out of the
# output folder, or from the root, are discs in subfolders inside it.
if [ -n "$mastering" ]; then
  python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.write(sys.argv[2], "../../Up.iso")
    z.write(sys.argv[2], "/abs/Other.iso")' "$work/a/names.zip" "$stage/iso/Game.iso" || exit 2
  run names -q names.zip
  exits_with names 0
  for folder in Up Other; do plain_in wine names "$folder"; done
  [ -e "$work/Up" ] || [ -e "$work/out-wine/Up" ] || [ -e "$work/abs" ] && fail "names: written outside"
  echo "names inside an archive kept inside the output folder"
fi

[ $status = 0 ] && echo "ok: archives under Wine read as natively"
exit $status
