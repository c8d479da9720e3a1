#!/usr/bin/env bash
# CI: builds the whole project, tools and tests included, with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test. Any
# sanitizer report, in a test program or in a tool run that a test started,
# fails the step.
#
# BUILD_DIR (default build-asan) and JOBS (default: all cores) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build-asan}"
jobs="${JOBS:-$(nproc)}"
logs="$PWD/$build/sanitizer-logs"
cxx="${CXX:-$(command -v clang++ || command -v c++)}"

start=$(date +%s)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DTESK_SANITIZE=ON -DBUILD_TESTING=ON -DTESK_BUILD_TOOLS=ON
cmake --build "$build" -j"$jobs"
built=$(date +%s)

# Reports go to files (one per process) instead of the error stream: a report
# from a child process whose status or output a test does not examine still
# fails the step, and tests that expect an empty error stream are not confused.
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:abort_on_error=0:log_path=$logs/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$logs/ubsan"
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs" || status=$?
done_at=$(date +%s)

if compgen -G "$logs/*" >/dev/null; then
  echo "sanitizer reports:"
  for f in "$logs"/*; do
    echo "== $f"
    cat "$f"
  done
  status=1
fi
echo "sanitize: build $((built - start)) s, tests $((done_at - built)) s"
exit "$status"
