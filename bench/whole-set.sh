#!/usr/bin/env bash
# Times whole-set command-line runs of tesk-extract: a playlist of five copies
# of the sample disc, every group, into one output folder (a subfolder per
# disc), as BMP and as PNG, against tesk-floor, which reads the same stretches
# of the same files, makes the same subfolders and writes files of the same
# sizes, and against tesk-floor -s ("staged floor"), which writes each file
# the way the tool must: under a temporary name created exclusively, renamed
# over the target once written. The programs run in turn, run for run; the
# script prints each one's median wall and CPU time with its spread (min to
# max) and the median and spread of the time ratios pair by pair.
#
#   bench/whole-set.sh [-n RUNS] BUILD_DIR
#
# BUILD_DIR is a build with -DTESK_BUILD_BENCH=ON. RUNS counted runs of each
# program (default 21) follow two warm-up runs.
set -euo pipefail

runs=21
while getopts 'n:' option; do
  case $option in
    n) runs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -ne 1 ]; then
  echo "usage: $0 [-n RUNS] BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
for program in "$build/tesk-extract" "$build/bench/tesk-floor" "$build/tools/make-sample-disc"; do
  [ -x "$program" ] || { echo "$0: $program is missing (build with -DTESK_BUILD_BENCH=ON)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/make-sample-disc" "$work/set/disc1" >/dev/null
for n in 2 3 4 5; do cp -R "$work/set/disc1" "$work/set/disc$n"; done
printf 'disc1\ndisc2\ndisc3\ndisc4\ndisc5\n' >"$work/set/set.m3u"

exec python3 - "$build" "$work" "$runs" <<'PYTHON'
import os
import shutil
import statistics
import subprocess
import sys
import time

build, work, runs = sys.argv[1:]
runs = int(runs)
tool = os.path.join(build, "tesk-extract")
floor = os.path.join(build, "bench", "tesk-floor")
discs = ["disc%d" % n for n in range(1, 6)]
ENV = dict(os.environ, LC_ALL="C")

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

def run(argv, cwd):
    """One run in a fresh output folder: wall seconds, CPU seconds, status."""
    shutil.rmtree(os.path.join(cwd, "out"), ignore_errors=True)
    start = time.perf_counter()
    process = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, env=ENV)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)

def spread(values, scale=1.0, form="%.3f"):
    values = [v * scale for v in values]
    return (form + " [" + form + " to " + form + "]") % (
        statistics.median(values), min(values), max(values))

print("%d counted runs of each program, after 2 warm-up runs, interleaved" % runs)
for fmt in ("bmp", "png"):
    cwd = os.path.join(work, fmt)
    os.makedirs(cwd, exist_ok=True)
    argv_a = [tool, "-f", fmt, "-o", "out", os.path.join(work, "set", "set.m3u")]
    _, _, status = run(argv_a, cwd)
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
    for _ in range(2):
        run(argv_a, cwd)
        run(argv_b, cwd)
        run(argv_s, cwd)
    a, b, c = [], [], []
    for _ in range(runs):
        a.append(run(argv_a, cwd))
        b.append(run(argv_b, cwd))
        c.append(run(argv_s, cwd))
    if any(r[2] != 0 for r in a + b + c):
        sys.exit("%s: a run ended with a non-zero status" % fmt)
    print("%s: 5 discs, %d pictures, %d bytes written" % (fmt.upper(), count, total))
    print("  wall ms      tesk-extract %s   tesk-floor %s   staged floor %s" % (
        spread([r[0] for r in a], 1e3), spread([r[0] for r in b], 1e3),
        spread([r[0] for r in c], 1e3)))
    print("  cpu ms       tesk-extract %s   tesk-floor %s   staged floor %s" % (
        spread([r[1] for r in a], 1e3), spread([r[1] for r in b], 1e3),
        spread([r[1] for r in c], 1e3)))
    for label, floor_runs in (("floor", b), ("staged floor", c)):
        ratio = [x[0] / y[0] for x, y in zip(a, floor_runs)]
        cpu_ratio = [x[1] / y[1] for x, y in zip(a, floor_runs) if y[1] > 0]
        print("  ratio to %-13s wall %s   cpu %s" % (
            label, spread(ratio, form="%.2f"),
            spread(cpu_ratio, form="%.2f") if cpu_ratio else "n/a"))
PYTHON
