#!/usr/bin/env bash
# Times whole runs of tesk-extract, one per picture group of the sample disc,
# against tesk-floor, which only reads the same stretches of the same input
# files and writes files of the same sizes. The two run in turn, run for run;
# the script prints each one's median wall and CPU time with its spread (min
# to max), the median and spread of the time ratios pair by pair, the page
# faults, and the peak resident memory of each (through GNU time, where
# /usr/bin/time is installed).
#
#   bench/whole-run.sh [-n RUNS] [-g GROUPS] BUILD_DIR [DISC_DIR]
#
# BUILD_DIR is a build with -DTESK_BUILD_BENCH=ON. Without DISC_DIR the sample
# disc is made afresh with BUILD_DIR/tools/make-sample-disc. RUNS counted runs
# of each program per group (default 21) follow two warm-up runs; GROUPS is a
# list such as 1,4 (default 1,2,3,4).
set -euo pipefail

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
runs=21
groups=1,2,3,4
bench_options 'n:runs g:groups' 1 2 '[-n RUNS] [-g GROUPS] BUILD_DIR [DISC_DIR]' "$@"
set -- "${operands[@]}"
build=$(cd "$1" && pwd)
tool=$build/tesk-extract
floor=$build/bench/tesk-floor
bench_require ' (build with -DTESK_BUILD_BENCH=ON)' "$tool" "$floor"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -eq 2 ]; then
  disc=$(cd "$2" && pwd)
else
  [ -x "$build/tools/make-sample-disc" ] || { echo "$0: no make-sample-disc in $build/tools" >&2; exit 1; }
  disc=$work/disc
  "$build/tools/make-sample-disc" "$disc" >/dev/null
fi

bench_python "$tool" "$floor" "$disc" "$work" "$runs" "$groups" <<'PYTHON'
import os
import sys

import timing

tool, floor, disc, work, runs, groups = sys.argv[1:]
runs = int(runs)
DRIVE = {"TESK_DRIVE_Q": disc}
groups = [int(g) for g in groups.split(",")]

# The stretches of the game files that each group reads, in the tool's order:
# (file, offset, length); a partial read asks for the length and takes what
# the file holds.
def screen(name):
    return [(name + ".PNB", 0, 4096), (name + ".SCB", 0, 360704)]

READS = {
    1: [("RESULT.PRG", 0, 7000)] + sum((screen("RESULT%d" % i) for i in range(1, 5)), []),
    2: [("CHANGE.PRG", 0, 7000)] + sum((screen("CHANGE%d" % i) for i in range(1, 5)), []),
    3: [("TITLE.PRG", 0, 7000)] + screen("TITLEE") + screen("TITLEJ")
       + [("COMMON.DAT", 34560, 2560)] + screen("ENDING"),
    4: [("MENUEN.PRG", 0, 10000), ("MENUEN.BIN", 0, 155904), ("MENUEN.CGB", 0, 7040),
        ("COMMON.DAT", 51200, 18432), ("MENUBK2.BIN", 0, 90112), ("SAVE.SCB", 0, 105728),
        ("SAVE.CGB", 0, 13152)],
}

# A child's peak resident size counts what its parent held when it forked, so
# memory is measured through the small GNU time program, where there is one.
TIME = "/usr/bin/time"
MEMORY_RUNS = 3

def run(argv, folder, answers):
    return timing.run(argv, folder, answers, DRIVE)

def peak_kib(argv, folder, answers):
    """The largest peak resident size of a few runs, in KiB; None without GNU time."""
    if not os.access(TIME, os.X_OK):
        return None
    report = os.path.join(work, "peak")
    peaks = []
    for _ in range(MEMORY_RUNS):
        if run([TIME, "-f", "%M", "-o", report] + argv, folder, answers).status != 0:
            sys.exit("%s: a run under %s ended with a non-zero status" % (argv[0], TIME))
        with open(report) as f:
            peaks.append(int(f.read().split()[-1]))
    return max(peaks)

print("%d counted runs of each program per group, after %d warm-up runs, interleaved"
      % (runs, timing.WARMUPS))
for group in groups:
    folder_a = os.path.join(work, "tool%d" % group)
    folder_b = os.path.join(work, "floor%d" % group)
    os.makedirs(folder_a, exist_ok=True)
    os.makedirs(folder_b, exist_ok=True)
    answers = os.path.join(work, "answers%d" % group)
    with open(answers, "w") as f:
        f.write("q\n%d\n" % group)

    # A first run of the tool names the pictures and their sizes.
    status = run([tool], folder_a, answers).status
    written = sorted(os.listdir(folder_a))
    if status != 0 or not written:
        sys.exit("group %d: tesk-extract ended with %d and wrote %d files"
                 % (group, status, len(written)))
    argv_b = [floor]
    for name, offset, length in READS[group]:
        argv_b += ["-r", os.path.join(disc, name), str(offset), str(length)]
    for name in written:
        argv_b += ["-w", name, str(os.path.getsize(os.path.join(folder_a, name)))]

    a, b = timing.interleaved(runs, [lambda: run([tool], folder_a, answers),
                                     lambda: run(argv_b, folder_b, answers)], "group %d" % group)
    named = [("tesk-extract", a), ("tesk-floor", b)]
    print("group %d: %d pictures, %d bytes written" % (
        group, len(written), sum(os.path.getsize(os.path.join(folder_a, n)) for n in written)))
    timing.print_times(named, 13)
    print("  ratio        " + timing.ratios(a, b))
    print("  page faults  " + timing.columns(named, "faults", 1, "%d"))
    peak_a = peak_kib([tool], folder_a, answers)
    peak_b = peak_kib(argv_b, folder_b, answers)
    if peak_a is None or peak_b is None:
        print("  peak memory  not measured (no %s)" % TIME)
    else:
        print("  peak memory  tesk-extract %d KiB   tesk-floor %d KiB   ratio %.2f" % (
            peak_a, peak_b, peak_a / peak_b))
PYTHON
