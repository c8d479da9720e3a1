#!/usr/bin/env bash
# CI: builds the tool and the tests of the work that runs on threads (the
# worker crew, the sources opened and decoded ahead over a playlist) with
# ThreadSanitizer and runs them. Any report, in a test program or in a tool
# run that a test started, fails the step.
#
# BUILD_DIR (default build-tsan) and JOBS (default: all cores) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build-tsan}"
jobs="${JOBS:-$(nproc)}"
logs="$PWD/$build/sanitizer-logs"
cxx="${CXX:-$(command -v clang++ || command -v c++)}"
cc="${CC:-$(command -v clang || command -v cc)}"

start=$(date +%s)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DTESK_STATIC_RUNTIME=OFF -DBUILD_TESTING=ON \
  -DTESK_BUILD_TOOLS=ON
cmake --build "$build" -j"$jobs" --target tesk-extract make-sample-disc test_disc test_platform
built=$(date +%s)

rm -rf "$logs"
mkdir -p "$logs"
export TSAN_OPTIONS="halt_on_error=0:log_path=$logs/tsan"
status=0
"$build/tests/test_platform" --gtest_filter='WorkCrew*' || status=$?
"$build/tests/test_disc" --gtest_filter='*ReadAhead*:LearntReads*' || status=$?
done_at=$(date +%s)

if compgen -G "$logs/*" >/dev/null; then
  echo "sanitizer reports:"
  for f in "$logs"/*; do
    echo "== $f"
    cat "$f"
  done
  status=1
fi
echo "tsan: build $((built - start)) s, tests $((done_at - built)) s"
exit "$status"
