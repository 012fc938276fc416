#!/usr/bin/env bash
# Coverage-guided fuzzing of quib under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   tests/fuzz/fuzz.sh interpreter SECONDS [WORKERS]   AFL++ on the whole interpreter
#   tests/fuzz/fuzz.sh regex SECONDS [WORKERS]         libFuzzer on the regex engine
#
# Builds go to build-fuzz-*; findings to build-fuzz-*/findings. New crashes
# found are copied to tests/fuzz/crashes/ (replayed by CTest from then on).
# Needs Debian's afl++, clang-14 and libclang-rt-14-dev.
set -euo pipefail
cd "$(dirname "$0")/../.."
count_crashes() { ls tests/fuzz/crashes | grep -c -v '^hangs-' || true; }
before=$(count_crashes)
target=${1:-interpreter}
seconds=${2:-60}
workers=${3:-1}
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
    export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 \
      AFL_NO_AFFINITY=1 ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:symbolize=0
    for i in $(seq 1 "$workers"); do
      role=-S; [ "$i" -eq 1 ] && role=-M
      mkdir -p "w$i"
      (cd "w$i" && timeout --preserve-status "$seconds" afl-fuzz -i "../../../$seeds" \
        -o ../../findings "$role" "f$i" -t 2000 -m none -- ../../tests/quib_fuzz_driver @@ \
        >/dev/null 2>&1 || true) &
    done
    wait
    cd ../..
    for found in "$build"/findings/f*; do
      for kind in crashes hangs; do
        for f in "$found/$kind"/id:*; do
          [ -e "$f" ] || continue
          cp "$f" "tests/fuzz/crashes/$kind-$(sha1sum "$f" | cut -c1-12)"
        done
      done
      grep -E 'run_time|execs_done|saved_crashes|saved_hangs' "$found/fuzzer_stats" || true
    done
    ;;
  regex)
    build=build-fuzz-regex
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DQUIB_TESTS=OFF -DQUIB_LTO=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
    cmake --build "$build" -j"$jobs" --target quibcore >/dev/null
    clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc -I"$build" \
      tests/fuzz/regex_fuzzer.cpp "$build/libquibcore.a" -o "$build/regex_fuzzer"
    mkdir -p "$build/findings" tests/fuzz/corpus/regex
    # libFuzzer writes its job logs to the current directory: the build's.
    (cd "$build" && ASAN_OPTIONS=detect_leaks=0 ./regex_fuzzer -max_total_time="$seconds" \
      -jobs="$workers" -workers="$workers" -timeout=2 -artifact_prefix=findings/ \
      findings ../tests/fuzz/corpus/regex 2>&1 | tail -5)
    cat "$build"/fuzz-*.log 2>/dev/null | grep -E "^Done" || true
    for f in "$build/findings"/crash-* "$build/findings"/timeout-*; do
      [ -e "$f" ] && cp "$f" tests/fuzz/crashes/regex-"$(basename "$f")"
    done
    ;;
  *)
    echo "usage: $0 interpreter|regex SECONDS" >&2
    exit 2
    ;;
esac

# A crash is a failure: it is kept in tests/fuzz/crashes/ to be fixed.
# Hangs are kept too, but a slow machine can make a slow input look like
# one, so they are looked at by hand.
after=$(count_crashes)
if [ "$after" -gt "$before" ]; then
  echo "fuzzing found $((after - before)) new crashing input(s) in tests/fuzz/crashes/" >&2
  exit 1
fi
