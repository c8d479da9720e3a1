#!/usr/bin/env bash
# Times whole runs of tesk-extract from a CHD image against the same runs from
# the BIN/CUE image it was made from, one pair per picture group of the
# sample disc. The two run in turn, run for run; the script prints each one's
# median wall and CPU time with its spread (min to max) and the median and
# spread of the time ratios pair by pair.
#
#   bench/chd-run.sh [-n RUNS] [-g GROUPS] [-c CODECS] [-s HUNK_FRAMES] BUILD_DIR
#
# BUILD_DIR is a build with its tools (make-sample-disc). The sample disc is
# mastered into an ISO image (genisoimage or xorriso), wrapped into raw mode
# 1 sectors with a cue sheet, and that is made into a CHD by chdman createcd
# with the codec list CODECS (default: chdman's, cdlz,cdzl,cdfl) and hunks of
# HUNK_FRAMES frames (default 8). RUNS counted runs of each (default 21)
# follow two warm-up runs; GROUPS is a list such as 1,4 (default 1,2,3,4).
set -euo pipefail

runs=21
groups=1,2,3,4
codecs=cdlz,cdzl,cdfl
frames=8
while getopts 'n:g:c:s:' option; do
  case $option in
    n) runs=$OPTARG ;;
    g) groups=$OPTARG ;;
    c) codecs=$OPTARG ;;
    s) frames=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -ne 1 ]; then
  echo "usage: $0 [-n RUNS] [-g GROUPS] [-c CODECS] [-s HUNK_FRAMES] BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
tool=$build/tesk-extract
for program in "$tool" "$build/tools/make-sample-disc"; do
  [ -x "$program" ] || { echo "$0: $program is missing" >&2; exit 1; }
done
command -v chdman >/dev/null || { echo "$0: needs chdman (mame-tools)" >&2; exit 1; }
if command -v genisoimage >/dev/null; then
  master=(genisoimage)
elif command -v xorriso >/dev/null; then
  master=(xorriso -as mkisofs)
else
  echo "$0: needs genisoimage or xorriso" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/make-sample-disc" "$work/disc" >/dev/null
"${master[@]}" -quiet -o "$work/disc.iso" "$work/disc"
python3 - "$work/disc.iso" "$work/disc.bin" <<'PYTHON'
import sys
iso = open(sys.argv[1], "rb").read()
with open(sys.argv[2], "wb") as out:
    for lba in range(len(iso) // 2048):
        f = lba + 150
        bcd = lambda v: v // 10 << 4 | v % 10
        head = bytes([0] + [0xFF] * 10 + [0, bcd(f // 4500), bcd(f // 75 % 60), bcd(f % 75), 1])
        out.write(head + iso[lba * 2048:(lba + 1) * 2048] + bytes(288))
PYTHON
printf 'FILE "disc.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' >"$work/disc.cue"
chdman createcd -f -c "$codecs" -hs $((frames * 2448)) -i "$work/disc.cue" -o "$work/disc.chd" \
  >/dev/null 2>&1

exec python3 - "$tool" "$work" "$runs" "$groups" "$codecs" "$frames" <<'PYTHON'
import os
import statistics
import subprocess
import sys
import time

tool, work, runs, groups, codecs, frames = sys.argv[1:]
runs = int(runs)
groups = [int(g) for g in groups.split(",")]
images = {"bin/cue": os.path.join(work, "disc.cue"), "chd": os.path.join(work, "disc.chd")}

def clear(folder):
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))

def run(image, folder, answers):
    """One run in folder: wall seconds, CPU seconds, status."""
    clear(folder)
    env = dict(os.environ, TESK_DRIVE_Q=image, LC_ALL="C")
    with open(answers, "rb") as stdin:
        start = time.perf_counter()
        process = subprocess.Popen([tool], cwd=folder, stdin=stdin, stdout=subprocess.DEVNULL,
                                   env=env)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)

def spread(values, scale=1.0, form="%.3f"):
    values = [v * scale for v in values]
    return (form + " [" + form + " to " + form + "]") % (
        statistics.median(values), min(values), max(values))

print("CHD (%s, %s frames per hunk, %d bytes) against BIN/CUE (%d bytes)" % (
    codecs, frames, os.path.getsize(images["chd"]), os.path.getsize(os.path.join(work, "disc.bin"))))
print("%d counted runs of each per group, after 2 warm-up runs, interleaved" % runs)
for group in groups:
    folders = {}
    for kind in images:
        folders[kind] = os.path.join(work, "%s-%d" % (kind.replace("/", "-"), group))
        os.makedirs(folders[kind], exist_ok=True)
    answers = os.path.join(work, "answers%d" % group)
    with open(answers, "w") as f:
        f.write("q\n%d\n" % group)
    for _ in range(2):
        for kind, image in images.items():
            run(image, folders[kind], answers)
    results = {kind: [] for kind in images}
    for _ in range(runs):
        for kind, image in images.items():
            results[kind].append(run(image, folders[kind], answers))
    if any(r[2] != 0 for rs in results.values() for r in rs):
        sys.exit("group %d: a run ended with a non-zero status" % group)
    a, b = results["chd"], results["bin/cue"]
    ratio = [x[0] / y[0] for x, y in zip(a, b)]
    cpu_ratio = [x[1] / y[1] for x, y in zip(a, b) if y[1] > 0]
    print("group %d" % group)
    print("  wall ms  chd %s   bin/cue %s" % (
        spread([r[0] for r in a], 1e3), spread([r[0] for r in b], 1e3)))
    print("  cpu ms   chd %s   bin/cue %s" % (
        spread([r[1] for r in a], 1e3), spread([r[1] for r in b], 1e3)))
    print("  ratio    wall %s   cpu %s" % (
        spread(ratio, form="%.2f"), spread(cpu_ratio, form="%.2f") if cpu_ratio else "n/a"))
PYTHON
