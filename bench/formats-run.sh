#!/usr/bin/env bash
# Times whole-disc command-line runs of tesk-extract (every group) from the
# older image formats (Alcohol, CloneCD, Nero, DiscJuggler, loose 2448- and
# 2336-byte sectors, ECM) against the same runs from the BIN/CUE image of the
# same disc, on the sample disc and on a large one (the sample disc with a
# padding file, so that the image is the size of a full CD).
#
#   bench/formats-run.sh [-n RUNS] [-p PADDING_MB] BUILD_DIR
#
# BUILD_DIR is a build with its tools and tests (make-sample-disc and
# bench/image-bench-tool). The disc is mastered into an ISO image
# (genisoimage or xorriso) and written in each format by the tests' image
# writers. The padding file holds PADDING_MB (default 600) of hexadecimal
# text of random bytes.
#
# For each image the script prints the run's and the cue run's median wall
# time with its spread (min to max) and the ratio image / cue pair by pair
# (goals: at most 1.10 for the uncompressed formats, 1.50 for ECM, its
# indexing included). For the ECM images of the large disc it also prints the
# indexing pass carried through the whole file alone (a run indexes only as
# far as its reads go) and the pass with the checksum check (--check-ecm).
# RUNS counted runs of each (default 11) follow two warm-up runs, interleaved.
set -euo pipefail

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
runs=11
padding=600
bench_options 'n:runs p:padding' 1 1 '[-n RUNS] [-p PADDING_MB] BUILD_DIR' "$@"
set -- "${operands[@]}"
build=$(cd "$1" && pwd)
tool=$build/tesk-extract
helper=$build/bench/image-bench-tool
bench_require '' "$tool" "$build/tools/make-sample-disc" "$helper"
bench_master

formats='mds_2352_mode1 mdf_given_2448 ccd_mode1 nrg_nero_dao_2352 nrg_ner5_dao_2048 cdi_v2_2352
  cdi_v4_2448 raw_2448_mode1 raw_2336 ecm_mode1 ecm_mode2'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_sample_discs "$build" "$work" "$padding"

# The cue image and one image per format, each in a folder of its own under
# $work/$1-images; the path to give in its folder's "given" file.
make_images() {
  local disc=$1 dir=$work/$1-images name
  mkdir "$dir"
  "${master[@]}" -quiet -o "$dir/disc.iso" "$work/$disc"
  for name in cue $formats; do
    mkdir "$dir/$name"
    "$helper" write "$name" "$dir/disc.iso" "$dir/$name" >"$dir/$name/given"
  done
  rm "$dir/disc.iso"
}
make_images sample
make_images large

bench_python "$helper" "$work" "$runs" "$tool" $formats <<'PYTHON'
import os
import subprocess
import sys

import timing

helper, work, runs, tool = sys.argv[1:5]
formats = sys.argv[5:]
runs = int(runs)
print("%d counted runs of each, after %d warm-up runs, interleaved; every group, one process"
      % (runs, timing.WARMUPS))
out = os.path.join(work, "out")
os.makedirs(out, exist_ok=True)
for disc in ("sample", "large"):
    images = os.path.join(work, disc + "-images")
    given = {name: open(os.path.join(images, name, "given")).read().strip()
             for name in ["cue"] + formats}
    cue_file = os.path.join(images, "cue", "disc.bin")
    print("%s disc: BIN %d bytes" % (disc, os.path.getsize(cue_file)))
    for name in formats:
        commands = [lambda image=image: timing.run([tool, "-q", "-o", "pictures", image], out)
                    for image in (given[name], given["cue"])]
        a, b = timing.interleaved(runs, commands, "%s %s" % (disc, name))
        ratio = [x.wall / y.wall for x, y in zip(a, b)]
        print("  %-18s image ms %s   cue ms %s   image/cue %s" % (
            name, timing.spread([r.wall for r in a], 1e3),
            timing.spread([r.wall for r in b], 1e3), timing.spread(ratio, form="%.2f")))
        if disc == "large" and name.startswith("ecm"):
            plain, checked = (float(x) for x in subprocess.run(
                [helper, "index", given[name], "5"], check=True, capture_output=True,
                text=True).stdout.split())
            print("  %-18s index alone ms %.3f   with the checksum check ms %.1f" % (
                "", plain * 1e3, checked * 1e3))
PYTHON
