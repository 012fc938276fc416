#!/usr/bin/env bash
# The differential fuzzer's own check: a build against itself shows no
# difference, and against a wrapper that leaves one stray file behind it
# reports the difference, fails, and writes a reproducer with a TOML case.
# Usage: diff_fuzz_selftest.sh QUIB_BINARY
set -u
here=$(cd "$(dirname "$0")" && pwd)
quib=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! python3 "$here/diff_fuzz.py" --a "$quib" --b "$quib" --seed 5 --count 40 --jobs 2 \
    --out "$scratch/same" > "$scratch/same.log"; then
  cat "$scratch/same.log"; echo "FAIL: a build differs from itself"; exit 1
fi

printf '#!/bin/sh\n"%s" "$@"\nstatus=$?\necho stray > stray\nexit $status\n' "$quib" > "$scratch/other"
chmod +x "$scratch/other"
if python3 "$here/diff_fuzz.py" --a "$quib" --b "$scratch/other" --seed 5 --count 40 --jobs 2 \
    --max-differences 1 --reduce-runs 30 --out "$scratch/found" > "$scratch/found.log"; then
  cat "$scratch/found.log"; echo "FAIL: a stray file went unnoticed"; exit 1
fi
grep -q "=== DIFFERENCE" "$scratch/found.log" && grep -q "file stray" "$scratch/found.log" \
  && ls "$scratch"/found/*/case.toml "$scratch"/found/*/run.sh > /dev/null \
  || { cat "$scratch/found.log"; echo "FAIL: no report or reproducer of the difference"; exit 1; }
echo "ok"
