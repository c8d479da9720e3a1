#!/bin/sh
# One whole-set command-line run as PNG: the cross-built tesk-extract.exe
# under Wine against the native build, on a playlist of three discs made from
# the sample disc (two whole discs and a title-only one) into an output folder
# with a non-ASCII name. Compares exit statuses, the done lines and notes (with
# \ read as / and CR LF as LF) and every file written.
#
#   cli-under-wine.sh WINDOWS_EXE NATIVE_BUILD_DIR DISC_DIR
#
# Environment: TESK_WINE (Wine loader; default wine64 or wine on PATH),
# TESK_TIMEOUT (seconds per run, default 120).
#
# Exit status: 0 when the runs agree, 1 when they differ, 2 for a usage
# error, 3 when Wine is missing or cannot run Windows programs here.
set -u

. "$(dirname "$0")/wine-common.sh"

fresh_prefix tesk-cli-wine

# The set: two whole discs and a trial disc that holds only the title group.
set_dir=$work/set
mkdir -p "$set_dir/trial" "$work/native" "$work/wine"
cp -R "$disc" "$set_dir/disc1"
cp -R "$disc" "$set_dir/disc2"
for f in "$disc"/TITLE* "$disc"/ENDING* "$disc"/COMMON.DAT; do cp "$f" "$set_dir/trial/"; done
printf '# the set\r\ndisc1\r\n\r\ndisc2\r\ntrial\r\n' >"$set_dir/set.m3u"

out='出力'
(cd "$work/native" && LC_ALL=C "$native" -f png -o "$out" ../set/set.m3u \
  >../native.out 2>../native.err)
native_status=$?
# Wine turns the arguments into wide text through the Unix locale's encoding.
# Input from a terminal would make the program alone on Wine's console, and
# wait for Enter at the end.
(cd "$work/wine" && LC_ALL=C.UTF-8 timeout "$limit" "$wine" "$exe" -f png -o "$out" ../set/set.m3u \
  </dev/null >../wine.out 2>../wine.err)
wine_status=$?

status=0
if [ "$native_status" != 0 ] || [ "$wine_status" != 0 ]; then
  echo "FAIL: exit status native $native_status, Wine $wine_status"
  status=1
fi
for stream in out err; do
  tr '\\' / <"$work/wine.$stream" | tr -d '\r' >"$work/wine.$stream.plain"
  if ! cmp -s "$work/native.$stream" "$work/wine.$stream.plain"; then
    echo "FAIL: standard $stream differs"
    diff "$work/native.$stream" "$work/wine.$stream.plain" | head -20
    status=1
  fi
done
count=$(find "$work/native/$out" -type f | wc -l)
if [ "$count" -ne 53 ]; then
  echo "FAIL: the native run wrote $count files, not 53"
  status=1
fi
if ! diff -r "$work/native/$out" "$work/wine/$out" >/dev/null; then
  echo "FAIL: the pictures differ"
  diff -r "$work/native/$out" "$work/wine/$out" | head -10
  status=1
fi
[ $status = 0 ] && echo "ok: whole-set PNG run under Wine agrees with the native run ($count files)"
exit $status
