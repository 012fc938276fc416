#!/usr/bin/env bash
# Renders the manual page with every groff warning enabled and fails if
# groff or man reports anything.
#
#   tests/docs/check_manpage.sh [PAGE]    (default: docs/quib.1)
set -euo pipefail
page=${1:-"$(dirname "$0")/../../docs/quib.1"}
[ -f "$page" ] || { echo "FAIL: no manual page at $page" >&2; exit 1; }
command -v groff >/dev/null || { echo "FAIL: groff is not installed (package groff-base)" >&2; exit 1; }

warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: groff reports on $page:" >&2
  echo "$warnings" >&2
  exit 1
fi
if command -v man >/dev/null; then
  # man -l runs the page through the same formatter as a reader would see it.
  warnings=$(MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL: man -l reports on $page:" >&2
    echo "$warnings" >&2
    exit 1
  fi
fi
echo "manual page renders cleanly"
