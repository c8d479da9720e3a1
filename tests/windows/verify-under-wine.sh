#!/bin/sh
# Checking dumps under Wine against the native build: an ISO image of the
# sample disc and a BIN/CUE of two tracks (that image as a data track and an
# audio track), each as made and with one byte changed, checked with
# --verify alone and against a Logiqx XML dat and a clrmamepro dat of the
# unchanged files (python3 hashes them). Both sides get the same arguments;
# exit statuses and both streams (with \ read as / and CR LF as LF) must
# agree, and under Wine the unchanged images must match and the changed
# ones name the track that differs.
#
#   verify-under-wine.sh WINDOWS_EXE NATIVE_BUILD_DIR DISC_DIR
#
# Needs python3 and genisoimage or xorriso. Environment: TESK_WINE,
# TESK_TIMEOUT as for the others.
#
# Exit status: 0 when every case agrees, 1 when one does not, 2 for a usage
# error, 3 when Wine, python3 or the mastering tool is missing or Wine
# cannot run Windows programs here.
set -u

. "$(dirname "$0")/wine-common.sh"
if ! command -v python3 >/dev/null 2>&1; then
  echo "python3 is not installed: no dats to make" >&2
  exit 3
fi
if command -v genisoimage >/dev/null 2>&1; then
  mastering=genisoimage
elif command -v xorriso >/dev/null 2>&1; then
  mastering="xorriso -as mkisofs"
else
  echo "neither genisoimage nor xorriso is installed: no images to check" >&2
  exit 3
fi

fresh_prefix tesk-verify-wine

status=0
fail() {
  echo "FAIL: $1"
  status=1
}

# good/ holds the images as made, bad/ the same with one byte changed: in
# the ISO's data, and in the audio track of the BIN/CUE.
d=$work/d
mkdir -p "$d/good" "$d/bad"
$mastering -quiet -o "$d/good/Game.iso" "$disc" || exit 2
cp "$d/good/Game.iso" "$d/good/Two (Track 1).bin"
python3 -c 'import sys
open(sys.argv[1], "wb").write(bytes(i * 7 % 251 for i in range(2352 * 75)))' \
  "$d/good/Two (Track 2).bin" || exit 2
printf 'FILE "Two (Track 1).bin" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\nFILE "Two (Track 2).bin" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n' \
  >"$d/good/Two.cue"
cp "$d/good"/* "$d/bad/"
flip() {
  python3 -c 'import sys
f = open(sys.argv[1], "r+b"); f.seek(int(sys.argv[2])); b = f.read(1); f.seek(int(sys.argv[2]))
f.write(bytes([b[0] ^ 0x5A]))' "$1" "$2" || exit 2
}
flip "$d/bad/Game.iso" $((16 * 2048 + 100))
flip "$d/bad/Two (Track 2).bin" 4000

# The dats: one game per image, from the unchanged files.
python3 - "$d/good" "$d/set.xml" "$d/set.dat" <<'PY' || exit 2
import hashlib, os, sys, zlib
good, xml_path, text_path = sys.argv[1:]
games = [("Game", ["Game.iso"]), ("Two", ["Two.cue", "Two (Track 1).bin", "Two (Track 2).bin"])]
def rom(name):
    data = open(os.path.join(good, name), "rb").read()
    return (name, len(data), "%08x" % zlib.crc32(data), hashlib.md5(data).hexdigest(),
            hashlib.sha1(data).hexdigest())
with open(xml_path, "w", newline="\n") as x, open(text_path, "w", newline="\n") as t:
    x.write('<?xml version="1.0"?>\n<datafile>\n  <header><name>Set</name></header>\n')
    t.write('clrmamepro (\n\tname "Set"\n)\n')
    for game, files in games:
        x.write('  <game name="%s">\n    <description>%s</description>\n' % (game, game))
        t.write('\ngame (\n\tname "%s"\n' % game)
        for name, size, crc, md5, sha1 in map(rom, files):
            x.write('    <rom name="%s" size="%d" crc="%s" md5="%s" sha1="%s"/>\n'
                    % (name, size, crc, md5, sha1))
            t.write('\trom ( name "%s" size %d crc %s md5 %s sha1 %s )\n'
                    % (name, size, crc, md5, sha1))
        x.write('  </game>\n')
        t.write(')\n')
    x.write('</datafile>\n')
PY

# run NAME ARGUMENTS...: both sides in the images' folder; the streams kept
# as SIDE-NAME.out and .err.
run() {
  name=$1
  shift
  (cd "$d" && LC_ALL=C "$native" "$@" >"$work/native-$name.out" 2>"$work/native-$name.err")
  echo $? >"$work/native-$name.status"
  (cd "$d" && LC_ALL=C.UTF-8 timeout "$limit" "$wine" "$exe" "$@" \
    </dev/null >"$work/wine-$name.out" 2>"$work/wine-$name.err")
  echo $? >"$work/wine-$name.status"
  same_runs "$name"
}

# says NAME STATUS TEXT...: the Wine run ended with STATUS and its standard
# output holds each TEXT (a line each).
says() {
  name=$1
  [ "$(cat "$work/wine-$name.status")" = "$2" ] || fail "$name: exit status $(cat "$work/wine-$name.status"), not $2"
  shift 2
  for text in "$@"; do
    grep -qF -- "$text" "$work/wine-$name.out.plain" || fail "$name: does not say: $text"
  done
}

images="good/Game.iso good/Two.cue bad/Game.iso bad/Two.cue"
# shellcheck disable=SC2086
run no-dat --verify $images
says no-dat 0 "good/Game.iso: intact" "good/Two.cue: intact"
for dat in set.xml set.dat; do
  # shellcheck disable=SC2086
  run "$dat" --verify --dat="$dat" $images
  says "$dat" 1 'good/Game.iso: matches "Game"' 'good/Two.cue: matches "Two"' \
    'bad/Game.iso: does not match: track 1 differs from "Game"' \
    'bad/Two.cue: does not match: track 2 differs from "Two"'
  run "$dat-good" --verify --dat="$dat" good/Game.iso good/Two.cue
  says "$dat-good" 0 'good/Game.iso: matches "Game"' 'good/Two.cue: matches "Two"'
done

[ $status = 0 ] && echo "ok: dumps checked under Wine as natively, with and without dats"
exit $status
