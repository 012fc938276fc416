#!/usr/bin/env python3
"""Times whole runs of quib over generated data, beside the machine's awk.

The data is deterministic: N lines of six blank-separated fields (a word
from a vocabulary of 50, an integer 0-999, a number with one decimal, a
word, an integer 0-96, a word). Each workload runs a warm-up, then several
timed runs of quib and awk alternately. The ratio is the median of the
ratios of each pair, run one right after the other, so that a change of
load on a shared machine between pairs does not move it. awk is only a
stopwatch baseline here: its output is never compared with quib's.

Usage: bench/run_bench.py [--quib build/quib] [--lines 1000000] [--runs 11]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

VOCABULARY = [
    "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
    "juliet", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo",
    "sierra", "tango", "uniform", "victor", "whiskey", "xray", "yankee", "zulu", "amber",
    "basalt", "cedar", "dune", "ember", "fjord", "granite", "harbor", "iris", "jasper",
    "karst", "lagoon", "marble", "nectar", "onyx", "pearl", "quartz", "river", "slate",
    "tundra", "umber", "valley", "willow", "zephyr",
]

# name, program text, whether awk runs the same work with the same text
WORKLOADS = [
    ("W1 sum", "{ s += $2 } END { print s }"),
    ("W2 filter", "/ar/ { print $1, $3 }"),
    ("W3 group", "{ n[$1] += 1 } END { for (k in n) print k, n[k] }"),
    ("W4 length", "{ t += length($0) + NF } END { print t }"),
    ("W5 printf", '{ printf "%-10s %6d %8.2f\\n", $1, $2, $3 }'),
    ("W6 gsub", '{ x = gsub(/a/, "A", $0); c += 1 } END { print c }'),
    ("W7 match", "$2 ~ /^1[0-9]*$/ { c += 1 } END { print c }"),
]


def generate(path, lines, seed=1):
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    rng = random.Random(seed)
    with open(path, "w") as f:
        chunk = []
        for _ in range(lines):
            chunk.append("%s %d %d.%d %s %d %s\n" % (
                rng.choice(VOCABULARY), rng.randrange(1000), rng.randrange(1000),
                rng.randrange(10), rng.choice(VOCABULARY), rng.randrange(97),
                rng.choice(VOCABULARY)))
            if len(chunk) == 10000:
                f.write("".join(chunk))
                chunk = []
        f.write("".join(chunk))


PEAK_PROBE = None  # bench/peak_rss.c, built beside quib


def run_once(argv):
    """Wall time and peak resident memory (KB) of one run; output discarded.

    The run goes through a small probe process so that the peak is the
    program's own, not that of a copy of this script.
    """
    start = time.perf_counter()
    proc = subprocess.run([PEAK_PROBE] + argv, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"failed: {argv}")
    return elapsed, int(proc.stderr.split()[-1])


def measure(pairs, runs):
    """Runs each argv of `pairs` alternately: a warm-up, then `runs` times."""
    for argv in pairs:
        if argv:
            run_once(argv)
    times = [[] for _ in pairs]
    memory = [0 for _ in pairs]
    for _ in range(runs):
        for i, argv in enumerate(pairs):
            if argv:
                t, m = run_once(argv)
                times[i].append(t)
                memory[i] = max(memory[i], m)
    return times, memory


def describe(samples):
    return statistics.median(samples), min(samples), max(samples)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quib", default="build/quib")
    parser.add_argument("--awk", default=shutil.which("awk") or "")
    parser.add_argument("--lines", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--data-dir", default="build/bench-data")
    options = parser.parse_args()
    os.makedirs(options.data_dir, exist_ok=True)
    data = os.path.join(options.data_dir, f"data-{options.lines}.txt")
    generate(data, options.lines)
    data4 = os.path.join(options.data_dir, f"data-{options.lines}-x4.txt")
    if not os.path.exists(data4):
        with open(data4, "wb") as out:
            for _ in range(4):
                with open(data, "rb") as src:
                    shutil.copyfileobj(src, out)
    quib = os.path.abspath(options.quib)
    global PEAK_PROBE
    PEAK_PROBE = os.path.join(os.path.dirname(quib), "bench", "quib_peak_rss")
    if not os.path.exists(PEAK_PROBE):
        sys.exit(f"{PEAK_PROBE} is missing: configure with -DQUIB_BENCH=ON and build")
    print(f"data: {options.lines} lines, {os.path.getsize(data) / 1e6:.1f} MB; "
          f"{options.runs} runs after a warm-up; times in seconds (median [min-max])")
    print(f"{'workload':<12} {'quib':>22} {'awk':>22} {'quib/awk':>9} {'quib peak':>10}")
    for name, program in WORKLOADS:
        pairs = [[quib, "'" + program + "'", data],
                 [options.awk, program, data] if options.awk else None]
        times, memory = measure(pairs, options.runs)
        q = describe(times[0])
        line = f"{name:<12} {q[0]:8.3f} [{q[1]:.3f}-{q[2]:.3f}]"
        if options.awk:
            a = describe(times[1])
            ratio = statistics.median(t / u for t, u in zip(times[0], times[1]))
            line += f" {a[0]:8.3f} [{a[1]:.3f}-{a[2]:.3f}] {ratio:9.2f}"
        else:
            line += f" {'-':>22} {'-':>9}"
        print(line + f" {memory[0] / 1024:8.1f}MB", flush=True)
    program = WORKLOADS[0][1]
    times, memory = measure([[quib, "'" + program + "'", data],
                             [quib, "'" + program + "'", data4]], options.runs)
    one, four = statistics.median(times[0]), statistics.median(times[1])
    growth = statistics.median(u / t for t, u in zip(times[0], times[1]))
    print(f"W8 scaling   1x {one:.3f}s  4x {four:.3f}s  ratio {growth:.2f} "
          f"(linear: 4.00)  peak {max(memory) / 1024:.1f}MB")


if __name__ == "__main__":
    main()
