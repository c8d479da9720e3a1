#!/usr/bin/env bash
# CI for the Windows build: cross-builds tesk-extract.exe with MinGW-w64 and,
# when Wine can run it, compares it with the native build on the sample disc.
# Installs nothing: needs g++-mingw-w64-x86-64 and, for the Wine stage, wine
# and wine64. Only a failed build, a runtime DLL beside the system ones or a
# difference under a working Wine fails; a missing or broken Wine is reported.
# TESK_MINGW_BUILD and TESK_NATIVE_BUILD name other build directories.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cross=${TESK_MINGW_BUILD:-build-mingw}
native=${TESK_NATIVE_BUILD:-build}

echo "== cross-build ($cross)"
cmake --no-warn-unused-cli -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Werror -DTESK_BUILD_TESTS=OFF \
  -DTESK_BUILD_TOOLS=OFF
cmake --build "$cross" -j"$jobs"
exe=$cross/tesk-extract.exe

# One file for a plain Windows install: only DLLs that every Windows has.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports: $(echo $dlls)"
for dll in $dlls; do
  case "$(echo "$dll" | tr '[:upper:]' '[:lower:]')" in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ucrtbase.dll | \
      api-ms-win-*.dll) ;;
    *)
      echo "FAIL: $exe needs $dll beside it"
      exit 1
      ;;
  esac
done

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
