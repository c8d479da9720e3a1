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

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
runs=21
groups=1,2,3,4
codecs=cdlz,cdzl,cdfl
frames=8
bench_options 'n:runs g:groups c:codecs s:frames' 1 1 \
  '[-n RUNS] [-g GROUPS] [-c CODECS] [-s HUNK_FRAMES] BUILD_DIR' "$@"
set -- "${operands[@]}"
build=$(cd "$1" && pwd)
tool=$build/tesk-extract
bench_require '' "$tool" "$build/tools/make-sample-disc"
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

bench_python "$tool" "$work" "$runs" "$groups" "$codecs" "$frames" <<'PYTHON'
import os
import sys

import timing

tool, work, runs, groups, codecs, frames = sys.argv[1:]
runs = int(runs)
groups = [int(g) for g in groups.split(",")]
images = {"bin/cue": os.path.join(work, "disc.cue"), "chd": os.path.join(work, "disc.chd")}

print("CHD (%s, %s frames per hunk, %d bytes) against BIN/CUE (%d bytes)" % (
    codecs, frames, os.path.getsize(images["chd"]), os.path.getsize(os.path.join(work, "disc.bin"))))
print("%d counted runs of each per group, after %d warm-up runs, interleaved"
      % (runs, timing.WARMUPS))
for group in groups:
    answers = os.path.join(work, "answers%d" % group)
    with open(answers, "w") as f:
        f.write("q\n%d\n" % group)
    commands = []
    for kind, image in images.items():
        folder = os.path.join(work, "%s-%d" % (kind.replace("/", "-"), group))
        os.makedirs(folder, exist_ok=True)
        commands.append(lambda folder=folder, image=image:
                        timing.run([tool], folder, answers, {"TESK_DRIVE_Q": image}))
    results = dict(zip(images, timing.interleaved(runs, commands, "group %d" % group)))
    a, b = results["chd"], results["bin/cue"]
    print("group %d" % group)
    timing.print_times([("chd", a), ("bin/cue", b)], 9)
    print("  ratio    " + timing.ratios(a, b))
PYTHON
