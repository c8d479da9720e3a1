#!/usr/bin/env bash
# CI: keeps the track digest benchmark building and running, on a small disc
# (100 MB); the figures are printed, not judged (CI machines are shared and
# noisy).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-ci-bench -DCMAKE_BUILD_TYPE=Release -DTESK_BUILD_BENCH=ON -DBUILD_TESTING=OFF
cmake --build build-ci-bench -j"$(nproc)" --target verify-bench-tool chd-bench-tool
bash bench/verify-run.sh -n 1 -s 100 build-ci-bench
