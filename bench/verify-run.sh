#!/usr/bin/env bash
# Times reading a large disc whole for its track digests (size, CRC-32, MD5,
# SHA-1 of every track) from a CHD with chdman's default codecs and from the
# BIN/CUE it was made from, against what bounds each:
#
#   CHD      against chdman verify -i on the same file (which checks its
#            SHA-1s alone; goal: at least 3x faster on 4 or more processors),
#            and against decoding its hunks alone spread over the same
#            threads (goal: within 1.2x)
#   BIN/CUE  against md5sum of the same bytes (goal: within 1.1x)
#
# and prints each one's peak memory (/usr/bin/time; goal: under 128 MB).
#
#   bench/verify-run.sh [-n RUNS] [-s SIZE_MB] BUILD_DIR
#
# BUILD_DIR is a build with its tests (bench/verify-bench-tool and
# bench/chd-bench-tool, whose spread decodes the hunks alone). The disc
# (SIZE_MB, default 700: a mode 1 data track, then an audio track of a tenth
# of it with a stored pregap) holds hexadecimal text of random bytes in raw
# sectors with their EDC and parity, about as compressible as game data. Each
# figure is the median of RUNS (default 5) runs, after one warm-up run,
# interleaved; the page cache holds the files throughout.
set -euo pipefail
runs=5
size=700

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
bench_options 'n:runs s:size' 1 1 '[-n RUNS] [-s SIZE_MB] BUILD_DIR' "$@"
build=$(cd "${operands[0]}" && pwd)
helper=$build/bench/verify-bench-tool
decoder=$build/bench/chd-bench-tool
bench_require ' (build with the tests, on a host with CHD support)' "$helper" "$decoder"
command -v chdman >/dev/null || { echo "$0: needs chdman (Debian: mame-tools)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "$0: needs /usr/bin/time (Debian: time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "making a ${size} MB disc and its CHD..." >&2
"$helper" make-disc "$work" "$size"
chdman createcd -i "$work/disc.cue" -o "$work/disc.chd" >/dev/null 2>&1

bench_python "$runs" "$helper" "$decoder" "$work" "$(nproc)" <<'PYTHON'
import os
import re
import statistics
import subprocess
import sys
import time

runs, helper, decoder, work, processors = int(sys.argv[1]), *sys.argv[2:6]
chd, cue, binary = (os.path.join(work, n) for n in ("disc.chd", "disc.cue", "disc.bin"))

commands = {
    "digest CHD": [helper, "digest", chd],
    "chdman verify": ["chdman", "verify", "-i", chd],
    "decode CHD alone": [decoder, "spread", chd],
    "digest BIN/CUE": [helper, "digest", cue],
    "md5sum": ["md5sum", binary],
}

def timed(command):
    """Wall seconds and peak resident kilobytes of one run."""
    start = time.monotonic()
    done = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed: {done.stderr}")
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1))
    return seconds, peak, done.stdout

# The two sources give the same tracks.
outputs = {name: timed(commands[name])[2] for name in ("digest CHD", "digest BIN/CUE")}
tracks = {name: [l for l in out.splitlines() if l.startswith("track")]
          for name, out in outputs.items()}
if tracks["digest CHD"] != tracks["digest BIN/CUE"] or not tracks["digest CHD"]:
    sys.exit(f"the CHD's tracks differ from the BIN/CUE's: {tracks}")
for name, out in outputs.items():
    if "failed" in out:
        sys.exit(f"{name}: {out}")

for command in commands.values():  # warm-up
    timed(command)
times = {name: [] for name in commands}
peaks = {name: 0 for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        seconds, peak, _ = timed(command)
        times[name].append(seconds)
        peaks[name] = max(peaks[name], peak)
median = {name: statistics.median(values) for name, values in times.items()}

print(f"{os.path.getsize(binary) / 1e6:.0f} MB disc, {processors} processors, "
      f"median of {runs} runs")
for name in commands:
    print(f"  {name:18} {median[name]:7.3f} s   peak {peaks[name] / 1024:6.1f} MB")
print(f"chdman verify / digest CHD:     {median['chdman verify'] / median['digest CHD']:.2f}x"
      "  (goal: 3x or more)")
print(f"digest CHD / decode CHD alone:  {median['digest CHD'] / median['decode CHD alone']:.2f}x"
      "  (goal: 1.2x or less)")
print(f"digest BIN/CUE / md5sum:        {median['digest BIN/CUE'] / median['md5sum']:.2f}x"
      "  (goal: 1.1x or less)")
for name in ("digest CHD", "digest BIN/CUE"):
    print(f"peak memory, {name}: {peaks[name] / 1024:.1f} MB  (goal: under 128 MB)")
PYTHON
