#!/bin/sh
# Runs the cross-built tesk-extract.exe under Wine and the native build on the
# same disc, and compares exit statuses, console bytes and the BMP files.
#
#   run-under-wine.sh WINDOWS_EXE NATIVE_BUILD_DIR DISC_DIR
#
# The disc directory is drive Q: for both: under Wine through a drive mapping
# in the Wine prefix, natively through TESK_DRIVE_Q. The native run uses
# LC_ALL=C and the Wine run writes to a pipe, so both print Shift_JIS; the
# Windows C runtime writes each line end as CR LF, which the comparison
# expects. The notice under the banner (line 2) tells how drive letters reach
# the disc on each host, so it is left out. No display is needed.
#
# Environment:
#   WINEPREFIX      prefix to use (its q: and r: mappings are replaced);
#                   default: a fresh one, removed afterwards
#   TESK_WINE       Wine loader; default: wine64 or wine on PATH, then
#                   /usr/lib/wine/wine64
#   TESK_TIMEOUT    seconds allowed for each run (default 120)
#   TESK_KEEP       set to 1 to keep the work directory for inspection
set -u

if [ $# -ne 3 ]; then
  echo "usage: $0 WINDOWS_EXE NATIVE_BUILD_DIR DISC_DIR" >&2
  exit 2
fi

absolute() { (cd "$(dirname "$1")" && printf '%s/%s\n' "$(pwd)" "$(basename "$1")"); }

exe=$(absolute "$1")
native=$(absolute "$2/tesk-extract")
disc=$(cd "$3" && pwd) || exit 2
limit=${TESK_TIMEOUT:-120}

for f in "$exe" "$native"; do
  if [ ! -x "$f" ] && [ ! -f "$f" ]; then
    echo "missing: $f" >&2
    exit 2
  fi
done

wine=${TESK_WINE:-}
if [ -z "$wine" ]; then
  for candidate in wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
      wine=$(command -v "$candidate")
      break
    fi
  done
fi
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
if [ -z "$wine" ]; then
  echo "Wine is not installed" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tesk-wine.XXXXXX") || exit 2
own_prefix=0
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$work/prefix
  own_prefix=1
fi
# Headless and quiet: no debug channels, no display, no Mono or Gecko prompts.
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

finish() {
  # Stops this prefix's wine server so that nothing outlives the script.
  WINEPREFIX=$WINEPREFIX timeout 30 "$(wineserver_of)" -k >/dev/null 2>&1
  if [ "${TESK_KEEP:-0}" = 1 ]; then
    echo "work directory kept: $work"
  else
    rm -rf "$work"
  fi
}

wineserver_of() {
  dir=$(dirname "$wine")
  for candidate in "$dir/wineserver" "$dir/wineserver64" /usr/lib/wine/wineserver64; do
    if [ -x "$candidate" ]; then
      echo "$candidate"
      return
    fi
  done
  echo wineserver
}

trap finish EXIT
trap 'exit 1' HUP INT PIPE TERM

if ! timeout "$limit" "$wine" wineboot --init >"$work/wineboot.log" 2>&1; then
  # wineboot reports harmless errors without 32-bit Wine; only a missing
  # prefix is fatal.
  if [ ! -d "$WINEPREFIX/drive_c" ]; then
    echo "wineboot failed:" >&2
    cat "$work/wineboot.log" >&2
    exit 1
  fi
fi
[ $own_prefix = 1 ] || echo "using Wine prefix $WINEPREFIX"

# Q: is the disc; R: names no drive on either side.
mkdir -p "$WINEPREFIX/dosdevices" "$work/empty"
ln -sfn "$disc" "$WINEPREFIX/dosdevices/q:"
rm -f "$WINEPREFIX/dosdevices/r:"

# Runs one side of a case in its own output directory.
#   run_side SIDE CASE INPUT
run_side() {
  out=$work/$1/$2
  mkdir -p "$out"
  if [ "$1" = native ]; then
    (cd "$out" && printf '%b' "$3" |
      env LC_ALL=C TESK_DRIVE_Q="$disc" TESK_DRIVE_R="$work/empty" \
        timeout "$limit" "$native" >"$work/$1-$2.console" 2>"$work/$1-$2.err")
  else
    # Wine hands the Unix environment to the program; drop the native mappings.
    (cd "$out" && printf '%b' "$3" |
      env -u TESK_DRIVE_Q -u TESK_DRIVE_R timeout "$limit" "$wine" "$exe" \
        >"$work/$1-$2.console" 2>"$work/$1-$2.err")
  fi
  echo $? >"$work/$1-$2.status"
}

failures=0
fail() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

# Compares the two sides of a case.
compare_case() {
  name=$1
  native_status=$(cat "$work/native-$name.status")
  wine_status=$(cat "$work/wine-$name.status")
  if [ "$native_status" = 124 ] || [ "$wine_status" = 124 ]; then
    fail "$name" "timed out"
    return
  fi
  [ "$native_status" = "$wine_status" ] ||
    fail "$name" "exit status $native_status natively, $wine_status under Wine"
  # Native line ends written the Windows way; the notices left out.
  sed '2d; s/$/\r/' "$work/native-$name.console" >"$work/native-$name.crlf"
  sed '2d' "$work/wine-$name.console" >"$work/wine-$name.compared"
  if [ -n "$(tail -c 1 "$work/native-$name.console")" ]; then
    # The last line has no line end (a prompt): no CR for it.
    head -c -1 "$work/native-$name.crlf" >"$work/native-$name.expected"
  else
    cp "$work/native-$name.crlf" "$work/native-$name.expected"
  fi
  if ! cmp -s "$work/native-$name.expected" "$work/wine-$name.compared"; then
    fail "$name" "console bytes differ"
    diff "$work/native-$name.expected" "$work/wine-$name.compared" | head -20 | sed 's/^/    /'
  fi
  files_native=$(cd "$work/native/$name" && ls -A | LC_ALL=C sort)
  files_wine=$(cd "$work/wine/$name" && ls -A | LC_ALL=C sort)
  if [ "$files_native" != "$files_wine" ]; then
    fail "$name" "files differ: natively [$(echo $files_native)], under Wine [$(echo $files_wine)]"
  fi
  count=0
  for f in $files_native; do
    [ -f "$work/wine/$name/$f" ] || continue
    count=$((count + 1))
    cmp -s "$work/native/$name/$f" "$work/wine/$name/$f" || fail "$name" "$f differs"
  done
  echo "case $name: exit status $native_status, $count files"
}

# Case name and piped answers: the four groups, quitting, and the failures
# of the dialogue and of a drive that holds nothing.
cases="group1:Q\n1\n group2:Q\n2\n group3:q\n3\n group4:Q\n4\n quit:q\n0\n
bad-drive:1\n bad-number:Q\n9\n no-disc:R\n1\n"
for entry in $cases; do
  name=${entry%%:*}
  input=${entry#*:}
  run_side native "$name" "$input"
  run_side wine "$name" "$input"
  compare_case "$name"
done

if [ $failures -ne 0 ]; then
  echo "$failures difference(s) between the native and the Wine run"
  exit 1
fi
echo "native and Wine runs agree"
