#!/usr/bin/env bash
# CI for the Windows build: cross-builds tesk-extract.exe and the unit tests
# with MinGW-w64 and, when Wine can run them, runs the tests under Wine and
# compares the program with the native build on the sample disc and on
# archives of it. Installs nothing: needs g++-mingw-w64-x86-64 (and for the
# archives dpkg-dev, which fetches libarchive's sources) and, for the Wine
# stages, wine and wine64; python3 and 7zip make the archives. A failed
# build, a runtime DLL beside the system ones, a failed test or a difference
# under a working Wine fails; a missing or broken Wine is reported.
# TESK_MINGW_BUILD and TESK_NATIVE_BUILD name other build directories.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cross=${TESK_MINGW_BUILD:-build-mingw}
native=${TESK_NATIVE_BUILD:-build}

echo "== cross-build ($cross)"
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Werror
cmake --build "$cross" -j"$jobs"
exe=$cross/tesk-extract.exe

# One file for a plain Windows install: only DLLs that every Windows has.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports: $(echo $dlls)"
for dll in $dlls; do
  case "$(echo "$dll" | tr '[:upper:]' '[:lower:]')" in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ole32.dll | \
      ucrtbase.dll | api-ms-win-*.dll) ;;
    *)
      echo "FAIL: $exe needs $dll beside it"
      exit 1
      ;;
  esac
done

echo "== unit tests under Wine"
wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ]; then
  echo "Wine is not installed: the unit tests were built, not run"
else
  prefix=$(mktemp -d -t tesk-wine-tests.XXXXXX)
  stop_wine() {
    WINEPREFIX=$prefix timeout 30 "$(dirname "$wine")/wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
  }
  trap stop_wine EXIT
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || true
  if timeout 120 "$wine" cmd /c echo wine-runs 2>/dev/null | grep -q wine-runs; then
    # A failing test fails CI. Each test gets a second try: under load, Wine
    # now and then fails to start a program at all (no output, a few ms).
    ctest --test-dir "$cross" --output-on-failure -j"$jobs" --repeat until-pass:2
  else
    echo "Wine cannot run Windows programs here: the unit tests were built, not run"
  fi
  stop_wine
  trap - EXIT
  unset WINEPREFIX
fi

echo "== native build for the comparison ($native)"
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release
cmake --build "$native" -j"$jobs" --target tesk-extract make-sample-disc

disc=$(mktemp -d -t tesk-disc.XXXXXX)
trap 'rm -rf "$disc"' EXIT
"$native"/tools/make-sample-disc "$disc/disc" >/dev/null

echo "== native and Wine runs on the sample disc"
status=0
TESK_FULL_DISC=1 sh tests/windows/run-under-wine.sh "$exe" "$native" "$disc/disc" || status=$?
case $status in
  0) ;;
  3) echo "Wine cannot run here (see above): the cross-build alone was checked" ;;
  *) exit "$status" ;;
esac

echo "== whole-set command-line run, native and under Wine"
sh tests/windows/cli-under-wine.sh "$exe" "$native" "$disc/disc" || [ $? = 3 ]

echo "== discs inside archives, native and under Wine"
sh tests/windows/archives-under-wine.sh "$exe" "$native" "$disc/disc" || [ $? = 3 ]

echo "== runs started from the desktop, under Wine"
sh tests/windows/desktop-under-wine.sh "$exe" "$native" "$disc/disc" || [ $? = 3 ]

echo "== checking dumps with and without dats, native and under Wine"
sh tests/windows/verify-under-wine.sh "$exe" "$native" "$disc/disc" || [ $? = 3 ]
