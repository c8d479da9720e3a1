#!/usr/bin/env bash
# CI for the web build: builds the page with emscripten by the README's
# command (its codec libraries from Debian's sources on the first run), checks
# that the page is one file under 3 MB that names nothing outside itself, and
# runs the unit tests under node, with the sample disc's pictures compared
# with the native build's. Installs nothing: needs emscripten, nodejs and
# dpkg-dev. TESK_WEB_BUILD and TESK_NATIVE_BUILD name other build directories.
set -euo pipefail
cd "$(dirname "$0")/.."
web=${TESK_WEB_BUILD:-build-web}
native=${TESK_NATIVE_BUILD:-build}

native_tool=""
if [ -x "$native/tesk-extract" ]; then
  native_tool=$(cd "$native" && pwd)/tesk-extract
fi
cmake -S . -B "$web" -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_BUILD_TYPE=Release \
  -DTESK_NATIVE_TOOL="$native_tool"
cmake --build "$web" -j"$(nproc)"

page=$web/tesk-extract.html
size=$(stat -c %s "$page")
echo "page: $size bytes"
if [ "$size" -ge $((3 * 1024 * 1024)) ]; then
  echo "FAIL: the page is 3 MB or more"
  exit 1
fi
# Nothing fetched: no address of another place in the page's markup or scripts.
if grep -o -E '(src|href)="(https?:)?//[^"]*"' "$page"; then
  echo "FAIL: the page names something outside itself"
  exit 1
fi

# The tests that start processes or need Pillow are left out of this build
# (tests/CMakeLists.txt); those left that need a forked child skip there.
ctest --test-dir "$web" --output-on-failure -j"$(($(nproc) < 6 ? $(nproc) : 6))"
