# Sourced by the Wine scripts: sets wine to the Wine loader (TESK_WINE, else
# wine64 or wine on PATH, else Debian's own place), or ends the script with
# status 3 when Wine is not installed.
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
