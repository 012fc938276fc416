#!/usr/bin/env python3
"""Counts the instructions quib spends per record on each bench workload.

Wall times on a shared machine move by tens of percent; the instruction
count of a run under callgrind does not, so a change of a few instructions
a record shows. Each workload runs over 100,000 records of its data shape
(2,000 of the long lines) and once over an empty input; the difference,
divided by the records, is what one record costs, start-up and END left
out. Runs go four at a time, each in a directory of its own.

Usage: bench/instructions_per_record.py [--quib build/quib] [--only NAME]
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

import run_bench

LINES = 100000


def instructions(argv):
    with tempfile.TemporaryDirectory() as work:
        proc = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={work}/callgrind.out"] + argv,
            cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    found = re.search(r"Collected : (\d+)", proc.stderr)
    if proc.returncode != 0 or not found:
        sys.exit(f"no count from callgrind for {argv}:\n{proc.stderr}")
    return int(found.group(1))


def per_record(quib, workload, paths):
    name, program, shape, flags, _ = workload
    data = paths[shape]
    with open(data, "rb") as f:
        records = sum(1 for _ in f)
    argv = [quib] + flags + ["'" + program + "'"]
    return name, (instructions(argv + [data]) - instructions(argv + [os.devnull])) / records


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quib", default="build/quib")
    parser.add_argument("--data-dir", default="build/bench-data")
    parser.add_argument("--only", default="")
    options = parser.parse_args()
    paths = {shape: os.path.abspath(path)
             for shape, path in run_bench.make_data(options.data_dir, LINES).items()}
    quib = os.path.abspath(options.quib)
    workloads = [w for w in run_bench.WORKLOADS if options.only in w[0] and w[2] in paths]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        for name, count in pool.map(lambda w: per_record(quib, w, paths), workloads):
            print(f"{name:<14} {count:9.1f}", flush=True)


if __name__ == "__main__":
    main()
