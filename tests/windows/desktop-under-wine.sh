#!/bin/sh
# Runs started from the desktop, under Wine: a terminal as the program's only
# input makes it alone on Wine's console, as a double-click or a drop does on
# Windows. A dropped folder gets its pictures in a folder beside it; where
# that name is taken, in tesk-extract\NAME in the user's Pictures folder; a
# dropped file that is no disc says what failed, with no --help hint and no
# folder left behind, and under a Japanese interface asks for Enter in
# Japanese. A dropped .zip or .7z of the disc (made with Python's zipfile
# and 7-Zip's 7zz, when installed) gets the native run's pictures, byte for
# byte, in the folder of its name beside it.
#
#   desktop-under-wine.sh WINDOWS_EXE NATIVE_BUILD_DIR DISC_DIR
#
# Environment: TESK_WINE (Wine loader; default wine64 or wine on PATH),
# TESK_TIMEOUT (seconds per run, default 120).
#
# Exit status: 0 when every run does as said, 1 when one does not, 2 for a
# usage error, 3 when Wine or script(1) is missing or Wine cannot run
# Windows programs here.
set -u

. "$(dirname "$0")/wine-common.sh"
if ! command -v script >/dev/null 2>&1; then
  echo "script(1) is not installed (Debian: bsdutils)" >&2
  exit 3
fi

fresh_prefix tesk-desktop-wine

# desktop_run LOG SOURCE [VARIABLE=VALUE...]: runs the program on SOURCE (a
# Unix path) in a terminal, pressing Enter (CR) once it has had time to end.
desktop_run() {
  log=$1
  source=Z:$(printf '%s' "$2" | tr / '\\')
  shift 2
  (sleep 10; printf '\r'; sleep 3) |
    env "$@" timeout "$limit" script -qec "\"$wine\" \"$exe\" '$source'" /dev/null >"$log" 2>&1
}

status=0
fail() {
  echo "FAIL: $1"
  status=1
}
pictures_in() { find "$1" -type f 2>/dev/null | wc -l; }

mkdir -p "$work/discs"
cp -R "$disc" "$work/discs/disc1"
desktop_run "$work/beside.log" "$work/discs/disc1" LC_ALL=C.UTF-8
[ "$(pictures_in "$work/discs/disc1-pictures")" -eq 25 ] ||
  fail "a dropped folder: not 25 pictures in the folder beside it"
grep -q 'disc1-pictures' "$work/beside.log" || fail "a dropped folder: the folder is not shown"
grep -q 'Press Enter to close.' "$work/beside.log" || fail "a dropped folder: no 'Press Enter'"

# The name beside it taken by a file: the user's Pictures folder.
mkdir -p "$work/taken"
cp -R "$disc" "$work/taken/disc1"
echo x >"$work/taken/disc1-pictures"
desktop_run "$work/pictures.log" "$work/taken/disc1" LC_ALL=C.UTF-8
pictures=$(find -L "$WINEPREFIX/drive_c/users" -path '*/tesk-extract/disc1' -type d 2>/dev/null | head -1)
[ -n "$pictures" ] && [ "$(pictures_in "$pictures")" -eq 25 ] ||
  fail 'name beside taken: not 25 pictures in Pictures\tesk-extract\disc1'

# Archives of the disc dropped, each in a folder of its own: the pictures
# of the native run on the disc, in the folder of the archive's name.
"$native" -q -o "$work/native" "$disc" >/dev/null 2>&1
archives=""
if command -v python3 >/dev/null 2>&1; then
  mkdir -p "$work/zip"
  python3 "$(dirname "$0")/../support/make_archive.py" zip-deflate "$work/zip/disc.zip" "$disc" && archives="zip/disc.zip"
else
  echo "a dropped .zip: left out, python3 is not installed"
fi
if command -v 7zz >/dev/null 2>&1; then
  mkdir -p "$work/7z"
  (cd "$disc" && 7zz a -t7z -bd -bso0 "$work/7z/disc.7z" .) && archives="$archives 7z/disc.7z"
else
  echo "a dropped .7z: left out, 7zz is not installed (Debian: 7zip)"
fi
for archive in $archives; do
  desktop_run "$work/$(dirname "$archive").log" "$work/$archive" LC_ALL=C.UTF-8
  folder=$work/$(dirname "$archive")/disc
  [ "$(pictures_in "$folder")" -eq 25 ] && diff -r "$work/native" "$folder" >/dev/null ||
    fail "a dropped $archive: not the native run's 25 pictures in the folder beside it"
done

# No disc, under a Japanese interface.
echo 'not a disc' >"$work/discs/notes.txt"
desktop_run "$work/failed.log" "$work/discs/notes.txt" LC_ALL= LC_CTYPE=C.UTF-8 LC_MESSAGES=ja_JP
grep -q 'tesk-extract: .*notes.txt: ' "$work/failed.log" || fail "no disc: the failure is not told"
grep -q 'tesk-extract: ' "$work/failed.log" && ! grep -q -e '--help' -e 'Press Enter' "$work/failed.log" ||
  fail "no disc: a --help hint or an English 'Press Enter'"
grep -q 'Enter で終わります' "$work/failed.log" || fail "no disc: Enter not asked for in Japanese"
tr -d '\r' <"$work/failed.log" | grep -q 'discs.notes$' && fail "no disc: a folder is shown as where the pictures went"
[ -e "$work/discs/notes" ] && fail "no disc: the folder made for it stays"

if [ $status != 0 ]; then
  for log in beside pictures failed zip 7z; do
    [ -f "$work/$log.log" ] || continue
    echo "--- $log"
    tr -d '\r' <"$work/$log.log" | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | tail -8
  done
fi
[ $status = 0 ] &&
  echo "ok: desktop runs under Wine: beside the source, in Pictures, archives, and a failure"
exit $status
