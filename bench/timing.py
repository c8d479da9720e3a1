"""Timing of whole program runs, shared by the benchmark scripts next to this file.

A run is one process started in an emptied folder; its wall time is taken
around the process alone and its CPU time and page faults come from the
kernel's accounting of that child."""

import collections
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import time

# Uncounted rounds before the counted ones, so caches and the page cache are warm.
WARMUPS = 2

Run = collections.namedtuple("Run", "wall cpu faults status peak")


def clear(folder):
    """Removes everything inside folder."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


def run(argv, cwd, stdin=None, env=None, quiet=False):
    """One run of argv in cwd, emptied first, with LC_ALL=C and the variables in
    env, reading the file named stdin (or the inherited input), its standard
    error discarded when quiet: a Run of wall seconds, CPU seconds, minor page
    faults, exit status and peak resident memory in kilobytes."""
    clear(cwd)
    environment = dict(os.environ, LC_ALL="C", **(env or {}))
    with open(stdin, "rb") if stdin else contextlib.nullcontext() as source:
        start = time.perf_counter()
        process = subprocess.Popen(argv, cwd=cwd, stdin=source, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL if quiet else None,
                                   env=environment)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    return Run(wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt,
               os.waitstatus_to_exitcode(status), usage.ru_maxrss)


def interleaved(runs, commands, what):
    """WARMUPS rounds and then runs counted rounds of commands in turn, each a
    function making one Run: the list of counted Runs of each command. Stops
    the program, naming what was timed, when a counted run failed."""
    for _ in range(WARMUPS):
        for command in commands:
            command()
    results = [[] for _ in commands]
    for _ in range(runs):
        for command, result in zip(commands, results):
            result.append(command())
    if any(r.status != 0 for result in results for r in result):
        sys.exit("%s: a run ended with a non-zero status" % what)
    return results


def spread(values, scale=1.0, form="%.3f"):
    """The median of values and their range, as "median [min to max]"."""
    values = [v * scale for v in values]
    return (form + " [" + form + " to " + form + "]") % (
        statistics.median(values), min(values), max(values))


def columns(named, field, scale=1e3, form="%.3f"):
    """One field of each program's Runs side by side, "name spread", from a
    list of (name, Runs); times in milliseconds by default."""
    return "   ".join("%s %s" % (name, spread([getattr(r, field) for r in results], scale, form))
                      for name, results in named)


def print_times(named, width):
    """The wall and CPU time lines of each program in (name, Runs), the labels
    padded to width."""
    for label, field in (("wall ms", "wall"), ("cpu ms", "cpu")):
        print("  %-*s%s" % (width, label, columns(named, field)))


def ratios(a, b):
    """The wall and CPU time ratios of Runs a to b, pair by pair, as
    "wall spread   cpu spread" (no CPU ratio where b used no measurable CPU)."""
    wall = [x.wall / y.wall for x, y in zip(a, b)]
    cpu = [x.cpu / y.cpu for x, y in zip(a, b) if y.cpu > 0]
    return "wall %s   cpu %s" % (spread(wall, form="%.2f"),
                                 spread(cpu, form="%.2f") if cpu else "n/a")
