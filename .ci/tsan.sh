#!/usr/bin/env bash
# CI: builds the tool and the tests of the work that runs on threads (the
# worker crew, the sources opened and decoded ahead over a playlist) with
# ThreadSanitizer and runs them. Any report, in a test program or in a tool
# run that a test started, fails the step.
#
# BUILD_DIR (default build-tsan), JOBS (default: all cores), CXX and CC
# (default clang++ and clang) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-tsan}
reports=$PWD/$build/tsan-reports
flags=-fsanitize=thread
began=$(date +%s)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DCMAKE_C_COMPILER="${CC:-clang}" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DTESK_STATIC_RUNTIME=OFF -DBUILD_TESTING=ON \
  -DTESK_BUILD_TOOLS=ON
cmake --build "$build" -j"${JOBS:-$(nproc)}" \
  --target tesk-extract make-sample-disc test_disc test_platform

# One file per process that reports, the tool runs the tests start among them.
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=0:log_path=$reports/tsan"
failed=0
"$build/tests/test_platform" --gtest_filter='WorkCrew*' || failed=1
"$build/tests/test_disc" --gtest_filter='*ReadAhead*:LearntReads*' || failed=1
if [ -n "$(ls -A "$reports")" ]; then
  tail -n +1 "$reports"/*
  failed=1
fi
echo "tsan: $(($(date +%s) - began)) s"
exit "$failed"
