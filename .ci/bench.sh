#!/usr/bin/env bash
# CI: keeps the benchmarks building and running. One short pass of every
# benchmark and a few whole runs against the floor program; the figures are
# printed, not judged (CI machines are shared and noisy).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-ci-bench -DCMAKE_BUILD_TYPE=Release -DTESK_BUILD_BENCH=ON -DBUILD_TESTING=OFF
cmake --build build-ci-bench -j"$(nproc)" --target tesk-bench tesk-floor tesk-extract make-sample-disc
build-ci-bench/bench/tesk-bench --benchmark_min_time=0.01
bash bench/whole-run.sh -n 5 build-ci-bench
bash bench/whole-set.sh -n 3 build-ci-bench
bash bench/ahead-run.sh -n 1 -d 200 build-ci-bench
