#!/usr/bin/env bash
# Times tesk-extract on a disc inside an archive against the archive tools
# themselves on the same member, and against unpacking the archive first.
#
#   bench/archive-goals.sh [-n RUNS] [-p PADDING_MB] BUILD_DIR
#
# BUILD_DIR is a build with its tools (make-sample-disc). The sample disc
# gets a padding file of PADDING_MB (default 300) of hexadecimal text of
# random bytes, named to sort first so that the game files lie at the
# image's end; it is mastered into disc.iso (genisoimage or xorriso) and
# archived as disc.zip (deflate, Python's zipfile) and disc.7z (LZMA2, 7zz's
# defaults). Each run is timed by /usr/bin/time -v; RUNS counted runs
# (default 3) follow one warm-up, interleaved, and the medians are printed:
#   1. wall time of the tool on disc.zip / of `bsdtar -xOf disc.zip disc.iso`,
#      and of the tool on disc.7z / of `7zz x -so disc.7z disc.iso` (goal:
#      1.1 at most), and for reference / `bsdtar -xOf disc.7z disc.iso` (the
#      same library's decoder the tool uses) and / `7zz x -so -mmt1` (7zz on
#      one thread);
#   2. peak memory of the tool beyond bsdtar's own on the same member, which
#      decodes it with the same library (goal: 64 MB at most);
#   3. unpacking first (`7zz x` into a folder, then the tool on the unpacked
#      image) / the tool on disc.7z (goal: 1.5 at least).
set -euo pipefail

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
runs=3 padding=300
bench_options 'n:runs p:padding' 1 1 '[-n RUNS] [-p PADDING_MB] BUILD_DIR' "$@"
for needed in bsdtar 7zz python3; do
  command -v "$needed" >/dev/null || { echo "$0: needs $needed" >&2; exit 1; }
done
bench_master
build=$(cd "${operands[0]}" && pwd)
tool=$build/tesk-extract
bench_require '' "$tool" "$build/tools/make-sample-disc" /usr/bin/time

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/make-sample-disc" "$work/disc" >/dev/null
python3 - "$work/disc/0PADDING.DAT" "$padding" <<'PYTHON'
import os
import sys
with open(sys.argv[1], "w") as out:
    for _ in range(int(sys.argv[2])):
        out.write(os.urandom(512 * 1024).hex())
PYTHON
"${master[@]}" -quiet -o "$work/disc.iso" "$work/disc"
rm -rf "$work/disc"
python3 - "$work/disc.iso" "$work/disc.zip" <<'PYTHON'
import sys
import zipfile
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[1], "disc.iso")
PYTHON
(cd "$work" && 7zz a -t7z -m0=LZMA2 -bd -bso0 disc.7z disc.iso)
rm "$work/disc.iso"

python3 - "$work" "$runs" "$tool" <<'PYTHON'
import os
import re
import shutil
import statistics
import subprocess
import sys

work, runs, tool = sys.argv[1], int(sys.argv[2]), sys.argv[3]


def timed(argv, cwd=work):
    """Wall seconds and peak resident megabytes of one run of argv."""
    r = subprocess.run(["/usr/bin/time", "-v"] + argv, cwd=cwd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit("%s failed:\n%s" % (" ".join(argv), r.stderr))
    wall = re.search(r"Elapsed \(wall clock\) time .*: (?:(\d+):)?(\d+):([\d.]+)", r.stderr)
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    h, m, s = wall.groups()
    return (int(h or 0) * 3600 + int(m) * 60 + float(s), int(rss.group(1)) / 1024)


def extract(archive):
    out = os.path.join(work, "out")
    shutil.rmtree(out, ignore_errors=True)
    return timed([tool, "-q", "-o", out, archive])


def unpack_first():
    folder = os.path.join(work, "unpacked")
    shutil.rmtree(folder, ignore_errors=True)
    a = timed(["7zz", "x", "-bd", "-bso0", "-o" + folder, "disc.7z"])
    b = extract(os.path.join(folder, "disc.iso"))
    shutil.rmtree(folder)
    return (a[0] + b[0], max(a[1], b[1]))


commands = {
    "tool zip": lambda: extract("disc.zip"),
    "bsdtar": lambda: timed(["bsdtar", "-xOf", "disc.zip", "disc.iso"]),
    "tool 7z": lambda: extract("disc.7z"),
    "7zz": lambda: timed(["7zz", "x", "-so", "disc.7z", "disc.iso"]),
    "bsdtar 7z": lambda: timed(["bsdtar", "-xOf", "disc.7z", "disc.iso"]),
    "7zz 1 thread": lambda: timed(["7zz", "x", "-so", "-mmt1", "disc.7z", "disc.iso"]),
    "unpack first": unpack_first,
}
results = {name: [] for name in commands}
for round_ in range(runs + 1):
    for name, command in commands.items():
        r = command()
        if round_ > 0:
            results[name].append(r)
wall = {n: statistics.median(r[0] for r in rs) for n, rs in results.items()}
rss = {n: statistics.median(r[1] for r in rs) for n, rs in results.items()}
for n in commands:
    print("%-13s %7.2f s %7.1f MB" % (n, wall[n], rss[n]))
print("1. wall time, tool / bsdtar (zip, deflate): %.2f (goal <= 1.1)"
      % (wall["tool zip"] / wall["bsdtar"]))
print("   wall time, tool / 7zz (7z, LZMA2): %.2f (goal <= 1.1); / bsdtar: %.2f;"
      " / 7zz on one thread: %.2f" % (wall["tool 7z"] / wall["7zz"],
                                      wall["tool 7z"] / wall["bsdtar 7z"],
                                      wall["tool 7z"] / wall["7zz 1 thread"]))
print("2. peak memory beyond bsdtar's on the same member: zip %+.1f MB, 7z %+.1f MB (goal <= 64)"
      % (rss["tool zip"] - rss["bsdtar"], rss["tool 7z"] - rss["bsdtar 7z"]))
print("3. unpacking first / in place (7z): %.2f (goal >= 1.5)"
      % (wall["unpack first"] / wall["tool 7z"]))
PYTHON
