#!/usr/bin/env bash
# Times a command-line run over a long playlist of CHD images (every group,
# BMP) on 8 processors (taskset -c 0-7; all there are where fewer), where
# the sources after the one in hand are opened and their hunks decoded ahead
# on the worker crew, against the same playlist without that: PROGRAM (an
# earlier build, run on the same processors) when given, else this build on
# one processor, where nothing is done ahead.
#
#   bench/ahead-run.sh [-n RUNS] [-d DISCS] [-t PROGRAM] BUILD_DIR
#
# BUILD_DIR is a build with its tools (make-sample-disc). The sample disc is
# mastered into an ISO image (genisoimage or xorriso) and made into CHD
# images by chdman createcd with its default codecs (LZMA first), in four
# hunk sizes; the playlist names DISCS (default 5000) copies of them in turn,
# each a file of its own. One warm-up run of each program, whose outputs
# (exit status, standard output and error, every file written) must be the
# same byte for byte, is followed by RUNS (default 3) counted runs of each,
# interleaved. The script prints each one's median wall and CPU time with
# its spread (min to max) and its peak resident memory, and the wall time
# ratio pair by pair (goal: at most 0.40).
set -euo pipefail

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
runs=3
discs=5000
program=''
bench_options 'n:runs d:discs t:program' 1 1 '[-n RUNS] [-d DISCS] [-t PROGRAM] BUILD_DIR' "$@"
set -- "${operands[@]}"
build=$(cd "$1" && pwd)
tool=$build/tesk-extract
bench_require '' "$tool" "$build/tools/make-sample-disc" ${program:+"$program"}
[ -z "$program" ] || program=$(realpath "$program")
if ! command -v chdman >/dev/null || ! command -v taskset >/dev/null; then
  echo "$0: needs chdman (mame-tools) and taskset (util-linux)" >&2
  exit 1
fi
processors=$(nproc)
if [ "$processors" -lt 8 ]; then
  echo "only $processors processors: the goal is for 8"
else
  processors=8
fi
bench_master

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/make-sample-disc" "$work/sample" >/dev/null
"${master[@]}" -quiet -o "$work/disc.iso" "$work/sample"
for frames in 8 4 16 2; do
  chdman createcd -f -i "$work/disc.iso" -o "$work/hunks$frames.chd" -hs $((frames * 2448)) \
    >/dev/null 2>&1
done
mkdir "$work/set" "$work/out"
chds=("$work"/hunks*.chd)
for ((i = 1; i <= discs; i++)); do
  cp "${chds[i % ${#chds[@]}]}" "$work/set/disc$i.chd"
  echo "disc$i.chd"
done >"$work/set/set.m3u"

bench_python "$work" "$runs" "$tool" "$program" "$processors" <<'PYTHON'
import hashlib
import os
import subprocess
import sys

import timing

work, runs, tool, program, processors = sys.argv[1:]
runs = int(runs)
playlist = os.path.join(work, "set", "set.m3u")
out = os.path.join(work, "out")
many = ["taskset", "-c", "0-%d" % (int(processors) - 1)]
args = ["-q", "-o", "pictures", playlist]
named = [("ahead", many + [tool] + args)]
if program:
    named.append(("program", many + [program] + args))
else:
    named.append(("alone", ["taskset", "-c", "0", tool] + args))


def outputs(argv):
    """The digest of everything a run writes: status, both streams, every file."""
    timing.clear(out)
    done = subprocess.run(argv, cwd=out, capture_output=True, env=dict(os.environ, LC_ALL="C"))
    digest = hashlib.sha256(b"%d\0" % done.returncode + done.stdout + b"\0" + done.stderr)
    for folder, subfolders, files in os.walk(out):
        subfolders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            digest.update(os.path.relpath(path, out).encode() + b"\0")
            with open(path, "rb") as f:
                digest.update(hashlib.sha256(f.read()).digest())
    return done.returncode, digest.hexdigest()


print("%d CHD images in the playlist; %d counted runs of each after one warm-up run"
      % (sum(1 for _ in open(playlist)), runs))
checked = [outputs(argv) for _, argv in named]
if checked[0] != checked[1]:
    sys.exit("the runs' outputs differ: %s" % checked)
if checked[0][0] != 0:
    sys.exit("a run ended with status %d" % checked[0][0])
print("outputs (status, standard output and error, every file): the same")
results = [[] for _ in named]
for _ in range(runs):
    for (_, argv), result in zip(named, results):
        result.append(timing.run(argv, out, quiet=True))
labels = {"ahead": "this build, %s processors" % processors,
          "program": "PROGRAM, %s processors" % processors,
          "alone": "this build, 1 processor (nothing ahead)"}
for (name, _), result in zip(named, results):
    print("  %-40s wall s %s   cpu s %s   peak MB %s" % (
        labels[name], timing.spread([r.wall for r in result], form="%.2f"),
        timing.spread([r.cpu for r in result], form="%.2f"),
        timing.spread([r.peak for r in result], 1 / 1024, "%.1f")))
print("  ahead / %s: %s (goal: wall at most 0.40)" % (named[1][0],
                                                      timing.ratios(results[0], results[1])))
PYTHON
