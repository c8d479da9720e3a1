#!/usr/bin/env bash
# Times whole-set command-line runs of tesk-extract: a playlist of five copies
# of the sample disc, every group, into one output folder (a subfolder per
# disc), as BMP and as PNG, against tesk-floor, which reads the same stretches
# of the same files, makes the same subfolders and writes files of the same
# sizes, and against tesk-floor -s ("staged floor"), which writes each file
# the way the tool must: under a temporary name created exclusively, renamed
# over the target once written. The programs run in turn, run for run; the
# script prints each one's median wall and CPU time with its spread (min to
# max), the median and spread of the time ratios pair by pair, and the PNG
# run's time over the BMP run's, all measured in the same rounds.
#
#   bench/whole-set.sh [-n RUNS] BUILD_DIR
#
# BUILD_DIR is a build with -DTESK_BUILD_BENCH=ON. RUNS counted runs of each
# program (default 21) follow two warm-up runs.
set -euo pipefail

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
runs=21
bench_options 'n:runs' 1 1 '[-n RUNS] BUILD_DIR' "$@"
set -- "${operands[@]}"
build=$(cd "$1" && pwd)
bench_require ' (build with -DTESK_BUILD_BENCH=ON)' \
  "$build/tesk-extract" "$build/bench/tesk-floor" "$build/tools/make-sample-disc"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/make-sample-disc" "$work/set/disc1" >/dev/null
for n in 2 3 4 5; do cp -R "$work/set/disc1" "$work/set/disc$n"; done
printf 'disc1\ndisc2\ndisc3\ndisc4\ndisc5\n' >"$work/set/set.m3u"

bench_python "$build" "$work" "$runs" <<'PYTHON'
import os
import sys

import timing

build, work, runs = sys.argv[1:]
runs = int(runs)
tool = os.path.join(build, "tesk-extract")
floor = os.path.join(build, "bench", "tesk-floor")
discs = ["disc%d" % n for n in range(1, 6)]

# The stretches of the game files that a whole disc's groups read, in order,
# with the first file of each group that the run looks for first.
def screen(name):
    return [(name + ".PNB", 0, 4096), (name + ".SCB", 0, 360704)]

READS = ([("RESULT.PRG", 0, 0), ("RESULT.PRG", 0, 7000)]
         + sum((screen("RESULT%d" % i) for i in range(1, 5)), [])
         + [("CHANGE.PRG", 0, 0), ("CHANGE.PRG", 0, 7000)]
         + sum((screen("CHANGE%d" % i) for i in range(1, 5)), [])
         + [("TITLE.PRG", 0, 0), ("TITLE.PRG", 0, 7000)] + screen("TITLEE") + screen("TITLEJ")
         + [("COMMON.DAT", 34560, 2560)] + screen("ENDING")
         + [("MENUEN.PRG", 0, 0), ("MENUEN.PRG", 0, 10000), ("MENUEN.BIN", 0, 155904),
            ("MENUEN.CGB", 0, 7040), ("COMMON.DAT", 51200, 18432), ("MENUBK2.BIN", 0, 90112),
            ("SAVE.SCB", 0, 105728), ("SAVE.CGB", 0, 13152)])

print("%d counted runs of each program, after %d warm-up runs, interleaved"
      % (runs, timing.WARMUPS))
# BMP and PNG, each with its floors, all in the same rounds, so that the PNG
# to BMP ratio is measured run for run.
setups = []
for fmt in ("bmp", "png"):
    # Each run starts from an empty folder and writes into its subfolder out.
    cwd = os.path.join(work, fmt)
    os.makedirs(cwd, exist_ok=True)
    argv_a = [tool, "-f", fmt, "-o", "out", os.path.join(work, "set", "set.m3u")]
    status = timing.run(argv_a, cwd).status
    if status != 0:
        sys.exit("%s: tesk-extract ended with %d" % (fmt, status))
    argv_b = [floor]
    total = 0
    count = 0
    for disc in discs:
        argv_b += ["-d", os.path.join("out", disc)]
        for name, offset, length in READS:
            argv_b += ["-r", os.path.join(work, "set", disc, name), str(offset), str(length)]
        folder = os.path.join(cwd, "out", disc)
        # The tool's order of writing is the groups' order; sizes are what matters.
        for name in sorted(os.listdir(folder)):
            size = os.path.getsize(os.path.join(folder, name))
            argv_b += ["-w", os.path.join("out", disc, name), str(size)]
            total += size
            count += 1
    argv_s = [floor, "-s"] + argv_b[1:]
    setups.append((fmt, cwd, (argv_a, argv_b, argv_s), count, total))
commands = [lambda argv=argv, cwd=cwd: timing.run(argv, cwd)
            for _, cwd, argvs, _, _ in setups for argv in argvs]
results = timing.interleaved(runs, commands, "whole set")
tools = []
for n, (fmt, _, _, count, total) in enumerate(setups):
    a, b, c = results[3 * n:3 * n + 3]
    tools.append(a)
    print("%s: 5 discs, %d pictures, %d bytes written" % (fmt.upper(), count, total))
    timing.print_times([("tesk-extract", a), ("tesk-floor", b), ("staged floor", c)], 13)
    for label, floor_runs in (("floor", b), ("staged floor", c)):
        print("  ratio to %-13s %s" % (label, timing.ratios(a, floor_runs)))
print("PNG to BMP, tesk-extract  %s" % timing.ratios(tools[1], tools[0]))
PYTHON
