#!/usr/bin/env bash
# Coverage-guided fuzzing of quib under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   tests/fuzz/fuzz.sh interpreter SECONDS   AFL++ on the whole interpreter
#   tests/fuzz/fuzz.sh regex SECONDS         libFuzzer on the regex engine
#
# Builds go to build-fuzz-*; findings to build-fuzz-*/findings. New crashes
# found are copied to tests/fuzz/crashes/ (replayed by CTest from then on).
# Needs Debian's afl++, clang-14 and libclang-rt-14-dev.
set -euo pipefail
cd "$(dirname "$0")/../.."
target=${1:-interpreter}
seconds=${2:-60}
jobs=$(nproc)

case "$target" in
  interpreter)
    build=build-fuzz-afl
    CC=afl-clang-fast CXX=afl-clang-fast++ cmake -S . -B "$build" -DQUIB_SANITIZE=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j"$jobs" --target quib_fuzz_driver >/dev/null
    mkdir -p "$build/findings" "$build/work"
    seeds=tests/fuzz/corpus/interpreter
    # Runs happen in a scratch directory: programs may write files.
    cd "$build/work"
    AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 \
      AFL_NO_AFFINITY=1 ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:symbolize=0 \
      timeout --preserve-status "$seconds" \
      afl-fuzz -i "../../$seeds" -o ../findings -t 2000 -m none -- ../tests/quib_fuzz_driver @@ \
      || true
    cd ../..
    found="$build/findings/default"
    for kind in crashes hangs; do
      for f in "$found/$kind"/id:*; do
        [ -e "$f" ] || continue
        cp "$f" "tests/fuzz/crashes/$kind-$(sha1sum "$f" | cut -c1-12)"
      done
    done
    grep -E 'execs_done|unique_crashes|unique_hangs|saved_crashes|saved_hangs|run_time' \
      "$found/fuzzer_stats" || true
    ;;
  regex)
    build=build-fuzz-regex
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DQUIB_TESTS=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
    cmake --build "$build" -j"$jobs" --target quibcore >/dev/null
    clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc -I"$build" \
      tests/fuzz/regex_fuzzer.cpp "$build/libquibcore.a" -o "$build/regex_fuzzer"
    mkdir -p "$build/findings" tests/fuzz/corpus/regex
    ASAN_OPTIONS=detect_leaks=0 "$build/regex_fuzzer" -max_total_time="$seconds" \
      -timeout=2 -artifact_prefix="$build/findings/" "$build/findings" tests/fuzz/corpus/regex \
      2>&1 | tail -5
    for f in "$build/findings"/crash-* "$build/findings"/timeout-*; do
      [ -e "$f" ] && cp "$f" tests/fuzz/crashes/regex-"$(basename "$f")"
    done
    ;;
  *)
    echo "usage: $0 interpreter|regex SECONDS" >&2
    exit 2
    ;;
esac
