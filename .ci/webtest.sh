#!/usr/bin/env bash
# CI: the page in headless Chromium and Firefox (tests/web/browsers.mjs),
# opened from file:// and compared with the native build's command line. Runs
# after the first step's native build (build) and the web build step
# (build-web/tesk-extract.html, built here when that step has not). Installs
# no packages (.ci/run does); the tests' npm packages come from their lock
# file.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build-web/tesk-extract.html ]; then
  cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_BUILD_TYPE=Release
  cmake --build build-web -j"$(nproc)"
fi
(cd tests/web && npm ci --no-audit --no-fund)
TESK_NATIVE_BUILD=build TESK_WEB_PAGE=build-web/tesk-extract.html node tests/web/browsers.mjs
