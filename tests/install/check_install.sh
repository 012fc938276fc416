#!/usr/bin/env bash
# Installs a build into a staging directory and builds the Debian package
# from it, then checks that both hold the two editions and the manual page
# and that the installed and the packaged quib run the README's first
# example.
#
#   tests/install/check_install.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/quib-stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# 1. cmake --install into the staging directory.
cmake --install "$build" --prefix "$stage/usr" >"$stage/install.log" 2>&1 ||
  { cat "$stage/install.log" >&2; fail "cmake --install failed"; exit 1; }
for f in usr/bin/quib usr/bin/quibos2; do
  [ -x "$stage/$f" ] || fail "$f missing or not executable after cmake --install"
done
[ -f "$stage/usr/share/man/man1/quib.1" ] || fail "usr/share/man/man1/quib.1 missing after cmake --install"

# runs_first_example QUIB: the first example of the README, which prints
# the first field of each line followed by the output field separator.
runs_first_example() {
  local out status
  set +e
  out=$(printf 'alpha 1\nbeta 2\n' | "$1" "'{ print \$1 }'" - 2>&1); status=$?
  set -e
  [ "$status" -eq 0 ] || { fail "$1: first README example ended with status $status: $out"; return; }
  [ "$out" = "$(printf 'alpha \nbeta ')" ] || fail "$1: first README example printed: $out"
}
runs_first_example "$stage/usr/bin/quib"

# 2. cpack -G DEB in the build directory.
(cd "$build" && cpack -G DEB -B "$stage/pkg") >"$stage/cpack.log" 2>&1 ||
  { cat "$stage/cpack.log" >&2; fail "cpack -G DEB failed"; exit 1; }
debs=("$stage"/pkg/*.deb)
if [ ! -f "${debs[0]}" ]; then
  fail "cpack -G DEB made no .deb"
else
  deb=${debs[0]}
  listing=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/quib ./usr/bin/quibos2 ./usr/share/man/man1/quib.1; do
    grep -qE "[[:space:]]${f//./\\.}$" <<<"$listing" || fail "$(basename "$deb") lacks $f"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = quib ] || fail "package name is not quib"
  depends=$(dpkg-deb -f "$deb" Depends)
  # Every shared library the binary needs is a dependency: the C library
  # always, the C++ one where it is not linked in.
  needed=(libc6)
  if objdump -p "$build/quib" | grep -q 'NEEDED.*libstdc++'; then needed+=(libstdc++6); fi
  for lib in "${needed[@]}"; do
    grep -q "$lib" <<<"$depends" || fail "package does not depend on $lib (Depends: $depends)"
  done
  # The packaged binary itself runs.
  mkdir "$stage/unpacked"
  dpkg-deb -x "$deb" "$stage/unpacked"
  runs_first_example "$stage/unpacked/usr/bin/quib"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures install check(s) failed" >&2
  exit 1
fi
echo "install and package checks passed"
