#!/usr/bin/env bash
# Runs every end-to-end table under valgrind's memcheck, the tables in
# parallel. Any memcheck error makes the run exit with status 99, which the
# table reports as a wrong status. Leaks are not checked: the interpreter
# ends without freeing on purpose.
#
#   tests/valgrind/memcheck.sh BUILD_DIR [JOBS]
set -u
build_dir=${1:?usage: memcheck.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
e2e="$here/../e2e"
bin_dir=$(cd "$build_dir" && pwd)
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
[ -x "$bin_dir/quib" ] || { echo "no quib in $bin_dir" >&2; exit 2; }

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
wrapper="valgrind --tool=memcheck --error-exitcode=99 -q --leak-check=no --track-origins=yes"

printf '%s\n' "$e2e"/*.toml | xargs -P "$jobs" -I{} sh -c '
  table=$1; log=$2/$(basename "$table" .toml).log
  if python3 "$3/run_cases.py" --bin-dir "$4" --timeout-scale 30 --wrapper "$5" "$table" >"$log" 2>&1
  then echo "ok   $(basename "$table")"; else echo "FAIL $(basename "$table")"; fi
' _ {} "$logs" "$e2e" "$bin_dir" "$wrapper"

status=0
for log in "$logs"/*.log; do
  if ! tail -n 1 "$log" | grep -qE ' 0 failed(,|$)'; then
    status=1
    echo "=== $(basename "$log" .log)"
    cat "$log"
  fi
done
[ $status -eq 0 ] && echo "memcheck: no error in any table"
exit $status
