#!/usr/bin/env bash
# Times whole-disc command-line runs of tesk-extract (every group) from CHD
# images against the same runs from the BIN/CUE image each was made from,
# codec by codec, on the sample disc and on a large image (the sample disc
# with a padding file, so that the map has tens of thousands of hunks).
#
#   bench/chd-run.sh [-n RUNS] [-p PADDING_MB] [-t PROGRAM] BUILD_DIR
#
# BUILD_DIR is a build with its tools and tests (make-sample-disc and
# bench/chd-bench-tool). PROGRAM is another tesk-extract (an earlier build's)
# to time beside BUILD_DIR's on the same images, run for run.
# The disc is mastered into an ISO image (genisoimage or xorriso), wrapped
# into raw mode 1 sectors with a cue sheet, and made into CHD images by
# chdman createcd: chdman's default codecs, cdzl alone and cdlz alone; the
# cdzs image is the cdzl one written anew by the tests' CHD writer. The
# padding file holds PADDING_MB (default 400) of hexadecimal text of random
# bytes, about as compressible as game data; its name sorts last, so that it
# lies after the game files and the hunks a run needs hold what they hold on
# the sample disc.
#
# For each image the script prints the CHD run's and the cue run's median
# wall time with its spread (min to max), the ratio CHD / cue pair by pair,
# and the ratio to the single-core limit: the cue run plus decoding, once
# each, the hunks the run needs (the sectors the cue run reads, taken from
# strace, timed in a loop by chd-bench-tool). The last lines compare CHD /
# cue on the large image with CHD / cue on the sample disc, per codec. RUNS
# counted runs of each (default 21) follow two warm-up runs, interleaved.
set -euo pipefail

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
runs=21
padding=400
program=''
bench_options 'n:runs p:padding t:program' 1 1 \
  '[-n RUNS] [-p PADDING_MB] [-t PROGRAM] BUILD_DIR' "$@"
set -- "${operands[@]}"
build=$(cd "$1" && pwd)
tool=$build/tesk-extract
helper=$build/bench/chd-bench-tool
bench_require '' "$tool" "$build/tools/make-sample-disc" "$helper"
if [ -n "$program" ]; then
  bench_require '' "$program"
  program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
fi
for needed in chdman strace; do
  command -v "$needed" >/dev/null || { echo "$0: needs $needed" >&2; exit 1; }
done
bench_master

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_sample_discs "$build" "$work" "$padding"

# disc.bin (raw mode 1 sectors), disc.cue and the CHD images, in $work/$1.
make_images() {
  local disc=$1 dir=$work/$1-images
  mkdir "$dir"
  "${master[@]}" -quiet -o "$dir/disc.iso" "$work/$disc"
  python3 - "$dir/disc.iso" "$dir/disc.bin" <<'PYTHON'
import sys
with open(sys.argv[1], "rb") as iso, open(sys.argv[2], "wb") as out:
    lba = 0
    while True:
        data = iso.read(2048)
        if len(data) < 2048:
            break
        f = lba + 150
        bcd = lambda v: v // 10 << 4 | v % 10
        head = bytes([0] + [0xFF] * 10 + [0, bcd(f // 4500), bcd(f // 75 % 60), bcd(f % 75), 1])
        out.write(head + data + bytes(288))
        lba += 1
PYTHON
  rm "$dir/disc.iso"
  printf 'FILE "disc.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' >"$dir/disc.cue"
  chdman createcd -f -i "$dir/disc.cue" -o "$dir/default.chd" >/dev/null 2>&1
  chdman createcd -f -c cdzl -i "$dir/disc.cue" -o "$dir/cdzl.chd" >/dev/null 2>&1
  chdman createcd -f -c cdlz -i "$dir/disc.cue" -o "$dir/cdlz.chd" >/dev/null 2>&1
  "$helper" recode "$dir/cdzl.chd" "$dir/cdzs.chd" cdzs
  # The sectors the cue run reads, hence the hunks (8 frames each) it needs.
  mkdir "$dir/traced"
  (cd "$dir/traced" && strace -qq -y -e trace=pread64 -o "$dir/trace" \
    "$tool" -q -o out "$dir/disc.cue")
  python3 - "$dir/trace" "$dir/hunks" <<'PYTHON'
import re
import sys
hunks = set()
for line in open(sys.argv[1]):
    m = re.match(r'pread64\(\d+<[^>]*disc\.bin>, .*, (\d+), (\d+)\) = (\d+)', line)
    if m:
        length, offset, got = (int(g) for g in m.groups())
        for sector in range(offset // 2352, (offset + max(got, 1) - 1) // 2352 + 1):
            hunks.add(sector // 8)
open(sys.argv[2], "w").write("".join("%d\n" % h for h in sorted(hunks)))
PYTHON
  rm -rf "$dir/traced"
}
make_images sample
make_images large

bench_python "$helper" "$work" "$runs" "$tool" ${program:+"$program"} <<'PYTHON'
import os
import statistics
import subprocess
import sys

import timing

helper, work, runs = sys.argv[1:4]
programs = sys.argv[4:]
runs = int(runs)
names = ["this build", "other"]
codecs = ["default", "cdzl", "cdlz", "cdzs"]
print("%d counted runs of each, after %d warm-up runs, interleaved; every group, one process"
      % (runs, timing.WARMUPS))
ratios = {}
for disc in ("sample", "large"):
    images = os.path.join(work, disc + "-images")
    hunks = os.path.join(images, "hunks")
    needed = len(open(hunks).read().split())
    print("%s disc: BIN %d bytes, %d hunks needed by a run" % (
        disc, os.path.getsize(os.path.join(images, "disc.bin")), needed))
    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)
    for codec in codecs:
        chd = os.path.join(images, codec + ".chd")
        passes = subprocess.run([helper, "decode", chd, hunks, str(runs)], check=True,
                                capture_output=True, text=True).stdout.split()
        decode = statistics.median(float(p) for p in passes)
        commands = [lambda program=program, image=image:
                    timing.run([program, "-q", "-o", "pictures", image], out)
                    for program in programs
                    for image in (chd, os.path.join(images, "disc.cue"))]
        results = timing.interleaved(runs, commands, "%s %s" % (disc, codec))
        print("  %-8s %9d bytes, decode ms %.3f" % (codec, os.path.getsize(chd), decode * 1e3))
        for p, name in enumerate(names[:len(programs)]):
            a, b = results[2 * p], results[2 * p + 1]
            limit = [x.wall / (y.wall + decode) for x, y in zip(a, b)]
            ratios[disc, codec, p] = (a, b)
            print("    %-10s chd ms %s   cue ms %s" % (
                name, timing.spread([r.wall for r in a], 1e3),
                timing.spread([r.wall for r in b], 1e3)))
            print("    %-10s chd/cue %s" % ("", timing.ratios(a, b)))
            print("    %-10s chd/limit wall %s" % ("", timing.spread(limit, form="%.2f")))
print("CHD/cue on the large image against CHD/cue on the sample disc (goal: at most 1.10)")
def quotient(runs, field):
    a, b = runs
    return [getattr(x, field) / getattr(y, field) for x, y in zip(a, b) if getattr(y, field) > 0]


for codec in codecs:
    for p, name in enumerate(names[:len(programs)]):
        line = "  %-8s %-10s" % (codec, name)
        for field in ("wall", "cpu"):
            large = quotient(ratios["large", codec, p], field)
            sample = quotient(ratios["sample", codec, p], field)
            pairs = [x / y for x, y in zip(large, sample)]
            line += "   %s %s" % (field, timing.spread(pairs, form="%.2f"))
        print(line)
PYTHON
