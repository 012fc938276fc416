#!/usr/bin/env python3
"""Replays fuzz inputs through the interpreter driver.

Each input runs in a fresh directory. A run passes when it ends by itself
within the time limit with one of the interpreter's statuses (0, 1, 2) and
without a sanitizer report. Usage: replay.py DRIVER DIR_OR_FILE...
"""
import os
import subprocess
import sys
import tempfile

LIMIT = 10  # seconds; sanitizer builds are slow, and inputs are small


def inputs(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in os.walk(path):
                for name in sorted(names):
                    if not name.startswith("."):
                        yield os.path.join(root, name)
        elif os.path.exists(path):
            yield path


def main():
    driver = os.path.abspath(sys.argv[1])
    passed = failed = 0
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:exitcode=86",
               UBSAN_OPTIONS="halt_on_error=1:exitcode=86")
    for path in inputs(sys.argv[2:]):
        with tempfile.TemporaryDirectory(prefix="quib-fuzz-") as work:
            try:
                proc = subprocess.run([driver, os.path.abspath(path)], cwd=work, env=env,
                                      stdin=subprocess.DEVNULL, capture_output=True,
                                      timeout=LIMIT)
            except subprocess.TimeoutExpired:
                print(f"FAIL {path}: hang (over {LIMIT} s)")
                failed += 1
                continue
        report = proc.stderr.decode("latin-1")
        if proc.returncode not in (0, 1, 2) or "Sanitizer" in report or "runtime error" in report:
            print(f"FAIL {path}: status {proc.returncode}\n{report[-3000:]}")
            failed += 1
        else:
            passed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
