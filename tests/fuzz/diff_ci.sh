#!/usr/bin/env bash
# CI's differential run: the normal build against the plain build, first a
# fixed number of programs from a fixed seed (the same programs on every
# run), then a fresh seed, taken from the clock and printed, for a fixed
# time. Any difference fails the run; the fuzzer prints the program, its
# data, the arguments and both results, and leaves a reproducer under OUT.
#
# Usage: tests/fuzz/diff_ci.sh NORMAL_BUILD_DIR PLAIN_BUILD_DIR [OUT]
# Environment: DIFF_FUZZ_COUNT (default 20000 programs for the fixed seed,
# or as many of them as DIFF_FUZZ_FIXED_SECONDS, default 900, allow),
# DIFF_FUZZ_SECONDS (default 120 for the fresh seed), DIFF_FUZZ_JOBS
# (default: the number of processors).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
normal=${1:?usage: diff_ci.sh NORMAL_BUILD_DIR PLAIN_BUILD_DIR [OUT]}
plain=${2:?usage: diff_ci.sh NORMAL_BUILD_DIR PLAIN_BUILD_DIR [OUT]}
out=${3:-$normal/diff-fuzz-found}
count=${DIFF_FUZZ_COUNT:-20000}
fixed_seconds=${DIFF_FUZZ_FIXED_SECONDS:-900}
seconds=${DIFF_FUZZ_SECONDS:-120}
jobs=${DIFF_FUZZ_JOBS:-$(nproc)}
fresh=$(date +%s)

status=0
python3 "$here/diff_fuzz.py" --a "$normal" --b "$plain" --seed 20261224 --count "$count" \
  --seconds "$fixed_seconds" --jobs "$jobs" --out "$out" || status=1
echo "fresh seed: $fresh"
python3 "$here/diff_fuzz.py" --a "$normal" --b "$plain" --seed "$fresh" --seconds "$seconds" \
  --jobs "$jobs" --out "$out" || status=1
# Programs that fill the heap on purpose: both builds must run out of it
# at the same point, with the same output before AWKMEM01E.
python3 "$here/diff_fuzz.py" --a "$normal" --b "$plain" --profile heap --seed 20270101 \
  --count 3000 --seconds "$seconds" --jobs "$jobs" --out "$out" || status=1
# The second edition shares every fast path; a short run shows it does.
python3 "$here/diff_fuzz.py" --a "$normal" --b "$plain" --bin quibos2 --seed "$fresh" --count 2000 \
  --first 1000000 --jobs "$jobs" --out "$out" || status=1
exit $status
