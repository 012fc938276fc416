#!/usr/bin/env python3
"""Times whole runs of quib over generated data, beside an awk and two
hand-written limit programs.

The data is deterministic: N lines of six blank-separated fields (a word
from a vocabulary of 50, an integer 0-999, a number with one decimal, a
word, an integer 0-96, a word), and the other shapes that make_data lists.
Each workload runs a warm-up, then several timed runs of quib, the peer awk
and the limit program alternately. A ratio is the median of the ratios of
each pair, run one right after the other, so that a change of load on a
shared machine between pairs does not move it. The peer awk is only a
stopwatch baseline: its output is never compared with quib's. A limit
program (bench/limit) is what the work costs in plain C; its output must be
quib's byte for byte, and the bench stops if it is not.

Usage: bench/run_bench.py [--quib build/quib] [--awk PATH] [--lines 1000000]
                          [--runs 11] [--only NAME]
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

# The data shapes, each generated once into the data directory: "six" is
# the main data; "x4" four copies of it; "words" one word a line, three times
# as many lines; "long" lines of 1,500 characters in about 60 fields; "colon"
# the main data with colons between the fields; "crlf" the main data with
# carriage return and line feed line ends.
#
# Workloads: name, program text, data shape, options before the program,
# and the hand-written limit program in bench/limit, if any. awk runs the same
# text on the same data; the two dialects differ (sub returns the new text in
# quib), which does not matter to a stopwatch.
WORKLOADS = [
    ("W1 sum", "{ s += $2 } END { print s }", "six", [], None),
    ("W2 filter", "/ar/ { print $1, $3 }", "six", [], "filter_print"),
    ("W3 group", "{ n[$1] += 1 } END { for (k in n) print k, n[k] }", "six", [], None),
    ("W4 length", "{ t += length($0) + NF } END { print t }", "six", [], None),
    ("W5 printf", '{ printf "%-10s %6d %8.2f\\n", $1, $2, $3 }', "six", [], None),
    ("W6 gsub", '{ x = gsub(/a/, "A", $0); c += 1 } END { print c }', "six", [], None),
    ("W7 match", "$2 ~ /^1[0-9]*$/ { c += 1 } END { print c }", "six", [], None),
    ("print", "{ print }", "six", [], None),
    ("print words", "{ print }", "words", [], None),
    ("length words", "{ n += length($0) } END { print n }", "words", [], None),
    ("NR even", "NR % 2 == 0 { print }", "six", [], None),
    ("regex count", "/^b/ { c += 1 } END { print c }", "six", [], None),
    ("concat", '{ s = s $1; if (length(s) > 200) s = "" }', "six", [], None),
    ("substr", "{ x = substr($0, 3, 5) }", "six", [], None),
    ("index", '{ i = index($0, "ar") }', "six", [], None),
    ("split", '{ n = split($0, a, " ") }', "six", [], None),
    ("length filter", "length($0) > 30 { print }", "six", [], None),
    ("sub", '{ $0 = sub(/a/, "b", $0); print }', "six", [], None),
    # After the comma a slash divides: the end pattern is written as a match.
    ("range", "/^a/, $0 ~ /^b/ { print }", "six", [], None),
    ("word count", "{ w[$1] += 1; w[$4] += 1; w[$6] += 1 } "
     "END { for (k in w) print k, w[k] }", "six", [], None),
    ("print long", "{ print }", "long", [], None),
    ("print $1", "{ print $1 }", "six", [], "print_first"),
    ("print $1 $NF", "{ print $1, $NF }", "six", [], None),
    ("-F: fields", "{ print $1, $3 }", "colon", ["-F:"], None),
    ("CR LF fields", "{ print $1, $NF }", "crlf", [], None),
]


def generate(path, lines, seed=1, separator=" ", line_end="\n"):
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    rng = random.Random(seed)
    with open(path, "w", newline="") as f:
        chunk = []
        for _ in range(lines):
            chunk.append(separator.join((
                rng.choice(VOCABULARY), str(rng.randrange(1000)),
                "%d.%d" % (rng.randrange(1000), rng.randrange(10)), rng.choice(VOCABULARY),
                str(rng.randrange(97)), rng.choice(VOCABULARY))) + line_end)
            if len(chunk) == 10000:
                f.write("".join(chunk))
                chunk = []
        f.write("".join(chunk))


def generate_words(path, lines, seed=2):
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    rng = random.Random(seed)
    with open(path, "w") as f:
        for _ in range(lines // 10000):
            f.write("".join(rng.choice(VOCABULARY) + "\n" for _ in range(10000)))
        f.write("".join(rng.choice(VOCABULARY) + "\n" for _ in range(lines % 10000)))


LONG_LINE = 1500


def generate_long(path, lines, seed=3):
    """Lines of exactly LONG_LINE characters: fields of four words joined by
    hyphens (at least 19 characters each), so that no line has more than the
    99 fields a record may hold."""
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return
    rng = random.Random(seed)
    with open(path, "w") as f:
        for _ in range(lines):
            line = ""
            while len(line) < LONG_LINE:
                line += "-".join(rng.choice(VOCABULARY) for _ in range(4)) + " "
            f.write(line[:LONG_LINE - 1] + "x\n")


def concatenate(path, source, copies):
    if not os.path.exists(path):
        with open(path, "wb") as out:
            for _ in range(copies):
                with open(source, "rb") as src:
                    shutil.copyfileobj(src, out)


def make_data(directory, lines):
    """Generates every data shape (each only once) and returns their paths."""
    os.makedirs(directory, exist_ok=True)
    paths = {
        "six": os.path.join(directory, f"data-{lines}.txt"),
        "x4": os.path.join(directory, f"data-{lines}-x4.txt"),
        "words": os.path.join(directory, f"words-{3 * lines}.txt"),
        "long": os.path.join(directory, f"long-{lines // 50}.txt"),
        "colon": os.path.join(directory, f"colon-{lines}.txt"),
        "crlf": os.path.join(directory, f"crlf-{lines}.txt"),
    }
    generate(paths["six"], lines)
    concatenate(paths["x4"], paths["six"], 4)
    generate_words(paths["words"], 3 * lines)
    generate_long(paths["long"], lines // 50)
    generate(paths["colon"], lines, separator=":")
    generate(paths["crlf"], lines, line_end="\r\n")
    return paths


PEAK_PROBE = None  # bench/peak_rss.c, built beside quib


class Run:
    """One command of a workload: its argv and the file on its standard input."""

    def __init__(self, argv, stdin=None):
        self.argv, self.stdin = argv, stdin

    def __call__(self, stdout=subprocess.DEVNULL):
        with open(self.stdin or os.devnull, "rb") as source:
            return subprocess.run(self.argv, stdin=source, stdout=stdout,
                                  stderr=subprocess.PIPE)


def run_once(run):
    """Wall time and peak resident memory (KB) of one run; output discarded.

    The run goes through a small probe process so that the peak is the
    program's own, not that of a copy of this script. Any message on
    standard error counts as a failure as well: a timing of a run that
    stopped early would mean nothing.
    """
    probed = Run([PEAK_PROBE] + run.argv, run.stdin)
    start = time.perf_counter()
    proc = probed()
    elapsed = time.perf_counter() - start
    *messages, peak = proc.stderr.decode(errors="replace").splitlines() or ["?"]
    if proc.returncode != 0 or messages or not peak.isdigit():
        sys.exit(f"failed: {run.argv}: status {proc.returncode}\n" + "\n".join(messages))
    return elapsed, int(peak)


def measure(runs_of_round, rounds):
    """Runs each command of `runs_of_round` in turn: a warm-up, then `rounds` times."""
    for run in runs_of_round:
        run_once(run)
    times = [[] for _ in runs_of_round]
    memory = [0 for _ in runs_of_round]
    for _ in range(rounds):
        for i, run in enumerate(runs_of_round):
            t, m = run_once(run)
            times[i].append(t)
            memory[i] = max(memory[i], m)
    return times, memory


def same_output(quib_run, limit_run, directory):
    """Fails loudly unless the limit program writes exactly quib's bytes."""
    outputs = []
    for name, run in (("quib", quib_run), ("limit", limit_run)):
        path = os.path.join(directory, f"output-{name}.txt")
        with open(path, "wb") as out:
            proc = run(stdout=out)
        if proc.returncode != 0 or proc.stderr:
            sys.exit(f"failed: {run.argv}: status {proc.returncode}\n"
                     + proc.stderr.decode(errors="replace"))
        with open(path, "rb") as written:
            outputs.append(written.read())
        os.remove(path)
    quib_bytes, limit_bytes = outputs
    if quib_bytes != limit_bytes:
        at = next((i for i, (a, b) in enumerate(zip(quib_bytes, limit_bytes)) if a != b),
                  min(len(quib_bytes), len(limit_bytes)))
        line = quib_bytes[:at].count(b"\n") + 1
        sys.exit(f"OUTPUT DIFFERS: {limit_run.argv[0]} and quib differ at byte {at} "
                 f"(line {line}); quib wrote {len(quib_bytes)} bytes, the limit "
                 f"{len(limit_bytes)}:\n  quib:  {quib_bytes[at - 40 if at > 40 else 0:at + 40]!r}"
                 f"\n  limit: {limit_bytes[at - 40 if at > 40 else 0:at + 40]!r}")


def describe(samples):
    return statistics.median(samples), min(samples), max(samples)


def pair_ratio(times, i, j):
    return statistics.median(t / u for t, u in zip(times[i], times[j]))


def default_peer():
    return shutil.which("mawk") or shutil.which("awk") or ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quib", default="build/quib")
    parser.add_argument("--awk", default=default_peer(),
                        help="the peer to time beside quib (default: mawk, else awk)")
    parser.add_argument("--lines", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--data-dir", default="build/bench-data")
    parser.add_argument("--only", default="",
                        help="run only the workloads whose name contains this text")
    options = parser.parse_args()
    paths = make_data(options.data_dir, options.lines)
    quib = os.path.abspath(options.quib)
    bench_dir = os.path.join(os.path.dirname(quib), "bench")
    global PEAK_PROBE
    PEAK_PROBE = os.path.join(bench_dir, "quib_peak_rss")
    if not os.path.exists(PEAK_PROBE):
        sys.exit(f"{PEAK_PROBE} is missing: configure with -DQUIB_BENCH=ON and build")
    peer = os.path.basename(options.awk) if options.awk else "awk"
    print(f"data: {options.lines} lines, {os.path.getsize(paths['six']) / 1e6:.1f} MB; "
          f"{options.runs} runs after a warm-up; times in seconds (median [min-max]); "
          f"peer: {options.awk or 'none'}")
    print(f"{'workload':<14} {'quib':>22} {peer:>22} {'quib/' + peer:>10} "
          f"{'limit':>7} {'quib/limit':>10} {'quib peak':>10}")
    for name, program, shape, flags, limit in WORKLOADS:
        if options.only not in name:
            continue
        data = paths[shape]
        runs = [Run([quib] + flags + ["'" + program + "'", data])]
        if options.awk:
            runs.append(Run([options.awk] + flags + [program, data]))
        if limit:
            limit_path = os.path.join(bench_dir, "quib_limit_" + limit)
            if not os.path.exists(limit_path):
                sys.exit(f"{limit_path} is missing: build with -DQUIB_BENCH=ON")
            runs.append(Run([limit_path], data))
            same_output(runs[0], runs[-1], options.data_dir)
        times, memory = measure(runs, options.runs)
        q = describe(times[0])
        line = f"{name:<14} {q[0]:8.3f} [{q[1]:.3f}-{q[2]:.3f}]"
        if options.awk:
            a = describe(times[1])
            line += f" {a[0]:8.3f} [{a[1]:.3f}-{a[2]:.3f}] {pair_ratio(times, 0, 1):10.2f}"
        else:
            line += f" {'-':>22} {'-':>10}"
        if limit:
            line += f" {statistics.median(times[-1]):7.3f} {pair_ratio(times, 0, -1):10.2f}"
        else:
            line += f" {'-':>7} {'-':>10}"
        print(line + f" {memory[0] / 1024:8.1f}MB", flush=True)
    if options.only and options.only not in "W8 scaling":
        return
    program = WORKLOADS[0][1]
    times, memory = measure([Run([quib, "'" + program + "'", paths["six"]]),
                             Run([quib, "'" + program + "'", paths["x4"]])], options.runs)
    one, four = statistics.median(times[0]), statistics.median(times[1])
    print(f"W8 scaling   1x {one:.3f}s  4x {four:.3f}s  ratio {pair_ratio(times, 1, 0):.2f} "
          f"(linear: 4.00)  peak {max(memory) / 1024:.1f}MB")


if __name__ == "__main__":
    main()
