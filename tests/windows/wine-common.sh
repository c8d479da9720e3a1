# Sourced by the Wine scripts, which take WINDOWS_EXE NATIVE_BUILD_DIR
# DISC_DIR: sets exe, native (the native tesk-extract) and disc to absolute
# paths, limit to the seconds a run may take, and wine to the Wine loader
# (TESK_WINE, else wine64 or wine on PATH, else Debian's own place). Ends the
# script with status 2 for a usage error and 3 when Wine is not installed.
if [ $# -ne 3 ]; then
  echo "usage: $0 WINDOWS_EXE NATIVE_BUILD_DIR DISC_DIR" >&2
  exit 2
fi
absolute() { (cd "$(dirname "$1")" && printf '%s/%s\n' "$(pwd)" "$(basename "$1")"); }
exe=$(absolute "$1")
native=$(absolute "$2/tesk-extract")
disc=$(cd "$3" && pwd) || exit 2
limit=${TESK_TIMEOUT:-120}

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
  exit 3
fi

# fresh_prefix NAME: a new work folder $work (from NAME) holding a fresh Wine
# prefix and the home Wine links the prefix's user folders to (Pictures and
# the rest), all removed at exit with Wine's server stopped. Ends the script
# with status 3 when Wine cannot run Windows programs here.
fresh_prefix() {
  work=$(mktemp -d -t "$1.XXXXXX") || exit 2
  export WINEPREFIX=$work/prefix
  export HOME=$work/home
  mkdir -p "$HOME"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  trap stop_prefix EXIT
  trap 'exit 1' HUP INT PIPE TERM
  timeout "$limit" "$wine" wineboot --init >"$work/wineboot.log" 2>&1
  if ! timeout "$limit" "$wine" cmd /c echo wine-runs 2>/dev/null | grep -q wine-runs; then
    echo "Wine cannot run Windows programs here" >&2
    exit 3
  fi
}

stop_prefix() {
  for server in "$(dirname "$wine")/wineserver" /usr/lib/wine/wineserver64 wineserver; do
    if command -v "$server" >/dev/null 2>&1; then
      timeout 30 "$server" -k >/dev/null 2>&1
      break
    fi
  done
  rm -rf "$work"
}

# same_runs NAME: the native and Wine runs NAME agree (their streams in
# $work/SIDE-NAME.out and .err, their exit statuses in .status): both
# streams, Wine's read with \ as / and CR LF as LF (kept as
# wine-NAME.STREAM.plain), and the statuses; the caller's fail names each
# difference.
same_runs() {
  for stream in out err; do
    tr '\\' / <"$work/wine-$1.$stream" | tr -d '\r' >"$work/wine-$1.$stream.plain"
    cmp -s "$work/native-$1.$stream" "$work/wine-$1.$stream.plain" || {
      fail "$1: standard $stream differs"
      diff "$work/native-$1.$stream" "$work/wine-$1.$stream.plain" | head -10
    }
  done
  [ "$(cat "$work/native-$1.status")" = "$(cat "$work/wine-$1.status")" ] ||
    fail "$1: exit status $(cat "$work/native-$1.status") natively, $(cat "$work/wine-$1.status") under Wine"
}
