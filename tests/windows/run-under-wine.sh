#!/bin/sh
# Runs the cross-built tesk-extract.exe under Wine and the native build on the
# same disc, and compares exit statuses, console bytes and the BMP files.
#
#   run-under-wine.sh WINDOWS_EXE NATIVE_BUILD_DIR DISC_DIR
#
# The disc directory is drive Q: for both: under Wine through a drive mapping
# in the Wine prefix, natively through TESK_DRIVE_Q. The native run uses
# LC_ALL=ja_JP.SJIS (the name is enough; it need not be installed) and the
# Wine run writes to a pipe, so both print Shift_JIS; the Windows C runtime
# writes each line end as CR LF, which the comparison expects. The notice under the banner (line 2) tells how drive letters reach
# the disc on each host, so it is left out. No display is needed.
#
# Five cases read the disc from folders whose names are beyond ASCII, named
# by TESK_DRIVE_Q on both sides: a copy of the disc in "José", one in
# "ディスク", and inside "ディスク" an ISO image of it (made with genisoimage
# or xorriso), a zip (Python's zipfile) and a 7z (7-Zip's 7zz), when
# installed. The Wine side runs under a UTF-8 locale, so
# that Wine hands the variable over intact.
#
# Three more cases run the program in Wine's console on a pseudo terminal,
# with the output code page set to 65001, 932 and 437. The program writes the
# console in UTF-16, so each shows the same text, which must be the native
# run's UTF-8 text with the typed answers echoed. They need script(1) from
# util-linux and perl; without them they are skipped.
#
# Environment:
#   WINEPREFIX      prefix to use (its p:, q: and r: mappings are replaced);
#                   default: a fresh one, removed afterwards
#   TESK_WINE       Wine loader; default: wine64 or wine on PATH, then
#                   /usr/lib/wine/wine64
#   TESK_FULL_DISC  set to 1 when the disc holds every game file: then each of
#                   the four groups must end with 0 and write pictures
#   TESK_TIMEOUT    seconds allowed for each run (default 120)
#   TESK_KEEP       set to 1 to keep the work directory for inspection
#
# Exit status: 0 when the runs agree, 1 when they differ, 2 for a usage
# error, 3 when Wine is missing or cannot run Windows programs here.
set -u

. "$(dirname "$0")/wine-common.sh"

for f in "$exe" "$native"; do
  if [ ! -x "$f" ] && [ ! -f "$f" ]; then
    echo "missing: $f" >&2
    exit 2
  fi
done

# Wine's Z: drive is the Unix root.
windows_path() { printf 'Z:%s\n' "$1" | tr / '\\'; }

work=$(mktemp -d -t tesk-wine.XXXXXX) || exit 2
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

finish() {
  # Stops this prefix's wine server so that nothing outlives the script.
  WINEPREFIX=$WINEPREFIX timeout 30 "$(wineserver_of)" -k >/dev/null 2>&1
  if [ "${TESK_KEEP:-0}" = 1 ]; then
    echo "work directory kept: $work"
  else
    rm -rf "$work"
  fi
}

trap finish EXIT
trap 'exit 1' HUP INT PIPE TERM

if ! timeout "$limit" "$wine" wineboot --init >"$work/wineboot.log" 2>&1; then
  # wineboot reports harmless errors without 32-bit Wine; only a missing
  # prefix is fatal.
  if [ ! -d "$WINEPREFIX/drive_c" ]; then
    echo "wineboot failed:" >&2
    cat "$work/wineboot.log" >&2
    exit 3
  fi
fi
# One of Wine's own programs tells Wine's faults from the tool's.
if ! timeout "$limit" "$wine" cmd /c echo wine-runs 2>"$work/smoke.err" | grep -q wine-runs; then
  echo "Wine cannot run Windows programs here:" >&2
  cat "$work/smoke.err" >&2
  exit 3
fi
[ $own_prefix = 1 ] || echo "using Wine prefix $WINEPREFIX"

# Q: is the disc, R: an empty drive and P: no drive, on both sides.
mkdir -p "$WINEPREFIX/dosdevices" "$work/empty"
ln -sfn "$disc" "$WINEPREFIX/dosdevices/q:"
ln -sfn "$work/empty" "$WINEPREFIX/dosdevices/r:"
rm -f "$WINEPREFIX/dosdevices/p:"

# The disc under names beyond ASCII: two folders and an image in one of them.
latin=$work/José
japanese=$work/ディスク
cp -R "$disc" "$latin" && cp -R "$disc" "$japanese" || exit 2
mastering=
if command -v genisoimage >/dev/null 2>&1; then
  mastering=genisoimage
elif command -v xorriso >/dev/null 2>&1; then
  mastering="xorriso -as mkisofs"
fi
if [ -n "$mastering" ]; then
  $mastering -quiet -o "$japanese/disc.iso" "$disc" || exit 2
fi
# And archives of it there: a zip (Python's zipfile) and a 7z (7-Zip's 7zz).
zipped=
if command -v python3 >/dev/null 2>&1; then
  python3 "$(dirname "$0")/../support/make_archive.py" zip-deflate "$japanese/disc.zip" "$disc" || exit 2
  zipped=1
fi
sevened=
if command -v 7zz >/dev/null 2>&1; then
  (cd "$disc" && 7zz a -t7z -bd -bso0 "$japanese/disc.7z" .) || exit 2
  sevened=1
fi

# Where drive Q: of a case leads when TESK_DRIVE_Q names it on both sides;
# empty for the sample disc as drive Q: itself.
named_q() {
  case $1 in
    folder-latin) echo "$latin" ;;
    folder-japanese) echo "$japanese" ;;
    image-japanese) echo "$japanese/disc.iso" ;;
    zip-japanese) echo "$japanese/disc.zip" ;;
    7z-japanese) echo "$japanese/disc.7z" ;;
  esac
}

# Runs one side of a case in its own output directory.
#   run_side SIDE CASE INPUT
# The case "mapped" reads the disc as drive R: through TESK_DRIVE_R, which
# takes precedence over the empty drive R: on Windows too.
run_side() {
  out=$work/$1/$2
  mkdir -p "$out"
  drive_r=$work/empty
  [ "$2" = mapped ] && drive_r=$disc
  drive_q=$(named_q "$2")
  if [ "$1" = native ]; then
    (cd "$out" && printf '%b' "$3" |
      env LC_ALL=ja_JP.SJIS TESK_DRIVE_Q="${drive_q:-$disc}" TESK_DRIVE_R="$drive_r" \
        TESK_DRIVE_P="$work/none" \
        timeout "$limit" "$native" >"$work/$1-$2.console" 2>"$work/$1-$2.err")
    ran=$?
  else
    # Wine hands the Unix environment to the program: Q: and R: are the
    # prefix's drives there, unless the case maps R: or Q: elsewhere.
    side=$1
    case_name=$2
    input=$3
    set -- LC_ALL=C.UTF-8
    [ "$case_name" = mapped ] && set -- "$@" TESK_DRIVE_R="$(windows_path "$disc")"
    [ -n "$drive_q" ] && set -- "$@" TESK_DRIVE_Q="$(windows_path "$drive_q")"
    (cd "$out" && printf '%b' "$input" |
      env -u TESK_DRIVE_P -u TESK_DRIVE_Q -u TESK_DRIVE_R "$@" \
        timeout "$limit" "$wine" "$exe" >"$work/$side-$case_name.console" \
          2>"$work/$side-$case_name.err")
    ran=$?
    set -- "$side" "$case_name" "$input"
  fi
  echo $ran >"$work/$1-$2.status"
}

failures=0
fail() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

# Exit statuses must agree, and nothing may go to the error stream.
compare_status() {
  native_status=$(cat "$work/native-$1.status")
  wine_status=$(cat "$work/wine-$1.status")
  if [ "$native_status" = 124 ] || [ "$wine_status" = 124 ]; then
    fail "$1" "timed out"
    return 1
  fi
  [ "$native_status" = "$wine_status" ] ||
    fail "$1" "exit status $native_status natively, $wine_status under Wine"
  for side in native wine; do
    [ -s "$work/$side-$1.err" ] && fail "$1" "$side run wrote to the error stream"
  done
  return 0
}

# Compares the two sides of a case.
compare_case() {
  name=$1
  compare_status "$name" || return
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
  case "$name" in
    group* | folder-* | image-* | zip-* | 7z-*)
      if [ "${TESK_FULL_DISC:-0}" = 1 ] && { [ "$native_status" != 0 ] || [ $count = 0 ]; }; then
        fail "$name" "a full disc must give exit status 0 and pictures"
      fi
      ;;
  esac
  echo "case $name: exit status $native_status, $count files compared"
}

# Waits until the console transcript shows a text; 0.2 s steps up to the limit.
wait_for_text() {
  tries=0
  while ! grep -q "$1" "$2" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -gt $((limit * 5)) ] && return 1
    sleep 0.2
  done
}

# Menu entry 1 in Wine's console with output code page $2, against the native
# UTF-8 run. The answers are typed once the prompts show.
console_case() {
  name=$1
  out=$work/wine/$name
  mkdir -p "$out" "$work/native/$name"
  (cd "$work/native/$name" && printf 'Q\n1\n' |
    env LC_ALL=C.UTF-8 TESK_DRIVE_Q="$disc" timeout "$limit" "$native" \
      >"$work/native-$name.console" 2>"$work/native-$name.err")
  echo $? >"$work/native-$name.status"

  fifo=$work/$name.in
  mkfifo "$fifo" || {
    fail "$name" "no fifo"
    return
  }
  raw=$work/wine-$name.raw
  command="\"$wine\" cmd /c \"chcp $2 >nul & $(windows_path "$exe")\""
  (cd "$out" && env -u TESK_DRIVE_Q -u TESK_DRIVE_R LC_ALL=C.UTF-8 \
    timeout "$limit" script -qfec "$command" /dev/null <"$fifo" >"$raw" 2>"$work/wine-$name.err") &
  pid=$!
  exec 3>"$fifo"
  wait_for_text 'letter >' "$raw" && printf 'Q\r' >&3
  wait_for_text 'number >' "$raw" && printf '1\r' >&3
  wait $pid
  echo $? >"$work/wine-$name.status"
  exec 3>&-
  compare_status "$name" || return

  # The terminal shows the console: blanks may come as cursor moves, and
  # each typed answer is echoed before the line end the program prints. The
  # notice under the banner differs by host, and the console wraps it.
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\][^\a]*\a//g; s/\e\[[0-9;?]*[A-Za-z]//g; tr/\r//d' \
    "$raw" | sed '2,/^$/{/^$/!d}' >"$work/wine-$name.compared"
  sed '2,/^$/{/^$/!d}; s/^drive letter >$/&Q\n/; s/^number >$/&1\n/' "$work/native-$name.console" \
    >"$work/native-$name.expected"
  if ! cmp -s "$work/native-$name.expected" "$work/wine-$name.compared"; then
    fail "$name" "console text differs"
    diff "$work/native-$name.expected" "$work/wine-$name.compared" | head -20 | sed 's/^/    /'
  fi
  echo "case $name: exit status $native_status, console text compared"
}

# Case name and piped answers: the four groups, quitting, a disc named by
# TESK_DRIVE_R, and the failures of the dialogue, of a drive that holds
# nothing and of a drive that is not there, and the disc in folders and an
# image named beyond ASCII.
cases="group1:Q\n1\n group2:Q\n2\n group3:q\n3\n group4:Q\n4\n quit:q\n0\n mapped:R\n1\n
bad-drive:1\n bad-number:Q\n9\n no-disc:R\n1\n no-drive:p\n4\n
folder-latin:Q\n4\n folder-japanese:q\n1\n"
if [ -n "$mastering" ]; then
  cases="$cases image-japanese:Q\n4\n"
else
  echo "case image-japanese skipped: neither genisoimage nor xorriso is installed"
fi
if [ -n "$zipped" ]; then
  cases="$cases zip-japanese:Q\n4\n"
else
  echo "case zip-japanese skipped: python3 is not installed"
fi
if [ -n "$sevened" ]; then
  cases="$cases 7z-japanese:q\n1\n"
else
  echo "case 7z-japanese skipped: 7zz is not installed (Debian: 7zip)"
fi
for entry in $cases; do
  name=${entry%%:*}
  input=${entry#*:}
  run_side native "$name" "$input"
  run_side wine "$name" "$input"
  compare_case "$name"
done

if command -v script >/dev/null 2>&1 && command -v perl >/dev/null 2>&1; then
  console_case console-utf8 65001
  console_case console-sjis 932
  console_case console-cp437 437
else
  echo "console cases skipped: script(1) or perl missing"
fi

if [ $failures -ne 0 ]; then
  echo "$failures difference(s) between the native and the Wine run"
  exit 1
fi
echo "native and Wine runs agree"
