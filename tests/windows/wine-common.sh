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
