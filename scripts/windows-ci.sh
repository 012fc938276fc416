#!/usr/bin/env bash
# The Windows editions in CI: installs the cross compiler, GoogleTest's
# sources and wine where they are missing, cross-builds quib.exe and
# quibos2.exe, and runs their unit tests, end-to-end tables and checks
# under wine, in a wine prefix of their own that is removed afterwards.
#
#   bash scripts/windows-ci.sh [BUILD_DIR]    (default: build-windows)
#
# JOBS sets the parallelism (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
jobs=${JOBS:-$(nproc)}

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing+=(g++-mingw-w64-x86-64-posix)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
command -v wine >/dev/null 2>&1 || missing+=(wine)
[ -e /usr/lib/wine/wine64 ] || missing+=(wine64)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A fresh prefix, made once before anything runs in parallel: several
# first starts at once can hang. No Mono or Gecko is offered for it. One
# persistent wineserver serves every test, and a first program starts
# wine's own services, detached from any output: a service started by a
# test would hold that test's output pipe open, and the test would wait
# for it to close.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quib-wine.XXXXXX")
export WINEPREFIX="$prefix/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -Wno-dev
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
