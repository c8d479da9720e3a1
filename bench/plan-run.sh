#!/usr/bin/env bash
# Times the planning of a command-line run of many sources: the playlist read,
# each source looked at, the subfolder names checked for clashes, every folder
# for pictures checked against the source folders and every picture against
# the source images. Each run ends in a usage error that only the last source
# gives (a picture of it would be written over it: a hard link), found by the
# last check, so the time is that of planning the whole set and nothing else.
#
#   bench/plan-run.sh [-n RUNS] [-s SOURCES] [-t PROGRAM] BUILD_DIR
#
# Three sets of SOURCES sources (default 100000): empty disc images; empty
# folders; and the images again with each one's subfolder there already, as
# when a run is resumed. RUNS counted runs of each (default 5) follow two
# warm-up runs. PROGRAM is another tesk-extract (an earlier build's) timed
# beside BUILD_DIR's, run for run; give it a smaller SOURCES where its
# planning grows faster than the set.
set -euo pipefail

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
runs=5
sources=100000
other=
bench_options 'n:runs s:sources t:other' 1 1 '[-n RUNS] [-s SOURCES] [-t PROGRAM] BUILD_DIR' "$@"
build=$(cd "${operands[0]}" && pwd)
tool=$build/tesk-extract
bench_require '' "$tool" ${other:+"$other"}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench_python "$work" "$runs" "$sources" "$tool" ${other:+"$other"} <<'PYTHON'
import os
import sys

import timing

work, runs, sources = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
programs = sys.argv[4:]


def make_set(name, folders, subfolders_there):
    """A playlist of sources - 1 images or folders and then the image last.iso,
    and an output folder where last's picture TITLEJ.BMP is a hard link to
    last.iso: the playlist and the output folder."""
    root = os.path.join(work, name)
    os.makedirs(os.path.join(root, "discs"))
    out = os.path.join(root, "out")
    os.makedirs(out)
    lines = []
    for i in range(1, sources):
        disc = "disc%06d" % i
        path = os.path.join(root, "discs", disc if folders else disc + ".iso")
        if folders:
            os.mkdir(path)
        else:
            open(path, "wb").close()
        if subfolders_there:
            os.mkdir(os.path.join(out, disc))
        lines.append("discs/" + (disc if folders else disc + ".iso"))
    open(os.path.join(root, "last.iso"), "wb").close()
    os.mkdir(os.path.join(out, "last"))
    os.link(os.path.join(root, "last.iso"), os.path.join(out, "last", "TITLEJ.BMP"))
    lines.append("last.iso")
    playlist = os.path.join(root, "set.m3u")
    with open(playlist, "w") as f:
        f.write("\n".join(lines) + "\n")
    return playlist, out


sets = [("images", make_set("images", False, False)),
        ("folders", make_set("folders", True, False)),
        ("images, subfolders there", make_set("resumed", False, True))]
cwd = os.path.join(work, "run")
os.mkdir(cwd)
print("planning %d sources, %d runs each (median [min to max])" % (sources, runs))
for label, (playlist, out) in sets:
    for program in programs:
        argv = [program, "-q", "-o", out, playlist]
        results = []
        for i in range(timing.WARMUPS + runs):
            r = timing.run(argv, cwd, quiet=True)
            if r.status != 2:
                sys.exit("%s: %s ended with %d, not the usage error" % (label, program, r.status))
            if i >= timing.WARMUPS:
                results.append(r)
        print("  %-26s wall s %s   cpu s %s   %s" % (
            label, timing.spread([r.wall for r in results]),
            timing.spread([r.cpu for r in results]), program))
PYTHON
