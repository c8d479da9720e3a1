#!/usr/bin/env bash
# Times the loading of large dats, and the memory they take: a run of
# --verify over one small source against a dat of GAMES games (default
# 100000) and one of twice as many, in both forms (Logiqx XML, clrmamepro
# text), beside the same run against a dat of one game. Each game lists a cue
# sheet and two track files with every hash, as dats of CD discs do.
#
#   bench/dat-load.sh [-n RUNS] [-g GAMES] BUILD_DIR
#
# Prints, for each dat, its size, the wall time and peak memory of the run
# (median of RUNS, default 5, after two warm-up runs), and what both take
# beyond the one-game run: the loading and indexing alone. Memory that is
# proportional to the dat shows as the same bytes a game at both sizes.
set -euo pipefail

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
runs=5
games=100000
bench_options 'n:runs g:games' 1 1 '[-n RUNS] [-g GAMES] BUILD_DIR' "$@"
build=$(cd "${operands[0]}" && pwd)
tool=$build/tesk-extract
bench_require '' "$tool"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench_python "$work" "$runs" "$games" "$tool" <<'PYTHON'
import hashlib
import os
import statistics
import subprocess
import sys
import time

import timing

work, runs, games, tool = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]


def roms(i):
    """The files of game i: a cue sheet and two tracks, hashes all distinct."""
    out = []
    for name, size in (("cue", 300 + i % 50), ("(Track 1).bin", 2352 * (1000 + i)),
                       ("(Track 2).bin", 2352 * (200 + i % 997))):
        seed = ("%d %s" % (i, name)).encode()
        out.append(("Game %d %s" % (i, name), size, "%08x" % (hash(seed) & 0xFFFFFFFF),
                    hashlib.md5(seed).hexdigest(), hashlib.sha1(seed).hexdigest()))
    return out


def write_dat(path, count, xml):
    with open(path, "w") as f:
        if xml:
            f.write('<?xml version="1.0"?>\n<datafile>\n<header><name>Bench</name></header>\n')
        else:
            f.write('clrmamepro (\n\tname "Bench"\n)\n\n')
        for i in range(count):
            if xml:
                f.write('\t<game name="Game %d (Japan)">\n\t\t<description>Game %d (Japan)'
                        '</description>\n' % (i, i))
                for name, size, crc, md5, sha1 in roms(i):
                    f.write('\t\t<rom name="%s" size="%d" crc="%s" md5="%s" sha1="%s"/>\n'
                            % (name, size, crc, md5, sha1))
                f.write("\t</game>\n")
            else:
                f.write('game (\n\tname "Game %d (Japan)"\n\tdescription "Game %d (Japan)"\n'
                        % (i, i))
                for name, size, crc, md5, sha1 in roms(i):
                    f.write('\trom ( name "%s" size %d crc %s md5 %s sha1 %s )\n'
                            % (name, size, crc, md5, sha1))
                f.write(")\n\n")
        if xml:
            f.write("</datafile>\n")


def measure(dat):
    """Median wall seconds and peak resident KiB of RUNS runs, after warm-ups."""
    walls, peaks = [], []
    for i in range(timing.WARMUPS + runs):
        timing.clear(cwd)
        start = time.perf_counter()
        process = subprocess.Popen([tool, "-q", "--verify", "--dat=" + dat, source], cwd=cwd,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=dict(os.environ, LC_ALL="C"))
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) == 2:
            sys.exit("%s: refused as a usage error" % dat)
        if i >= timing.WARMUPS:
            walls.append(wall)
            peaks.append(usage.ru_maxrss)
    return statistics.median(walls), statistics.median(peaks)


cwd = os.path.join(work, "run")
os.mkdir(cwd)
source = os.path.join(work, "disc.iso")
with open(source, "wb") as f:
    f.write(b"\0" * 2048 * 20)
print("dats of %d and %d games, 3 files each; %d runs each (median)" % (games, 2 * games, runs))
for xml in (False, True):
    form = "xml" if xml else "text"
    one = os.path.join(work, "one." + form)
    write_dat(one, 1, xml)
    base_wall, base_peak = measure(one)
    for count in (games, 2 * games):
        dat = os.path.join(work, "%d.%s" % (count, form))
        write_dat(dat, count, xml)
        wall, peak = measure(dat)
        print("  %-4s %7d games  %6.1f MB  wall %.3f s (load %.3f s)  peak %6.1f MB "
              "(dat %6.1f MB, %4d bytes a game)" % (
                  form, count, os.path.getsize(dat) / 1e6, wall, wall - base_wall,
                  peak / 1024, (peak - base_peak) / 1024, (peak - base_peak) * 1024 / count))
        os.remove(dat)
PYTHON
