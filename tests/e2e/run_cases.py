#!/usr/bin/env python3
"""Runs a table of end-to-end cases against the interpreter.

A table is a TOML file of [[case]] entries:

  name     what the case shows (required)
  args     the arguments after the program name (list of strings)
  bin      "quib" (default) or "quibos2"
  stdin    standard input (default: empty)
  files    {name = contents}: files placed in the run's directory first
  stdout, stderr
           expected texts (default: empty)
  stdout_contains, stderr_contains
           a text that must occur, where the whole text is not fixed
  status   expected exit status (default 0)
  expect_files
           {name = contents}: files that must exist afterwards with exactly
           these contents (input files included where they were changed)
  may_leave
           names that may be left behind without a check of contents

Every text is read as Latin-1, so "\\u00ff" is the byte 0xFF and "\\u0000" a
NUL byte. Each case runs in a fresh temporary directory; afterwards nothing
may be there but the input files and the expected files.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import tomllib

TIMEOUT = 20


def as_bytes(text):
    return text.encode("latin-1")


def show(data):
    return repr(data)[:2000]


def run_case(case, bin_dir, wrapper, timeout_scale=1):
    failures = []
    binary = os.path.join(os.path.abspath(bin_dir), case.get("bin", "quib"))
    with tempfile.TemporaryDirectory(prefix="quib-case-") as work:
        files = case.get("files", {})
        for name, contents in files.items():
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(as_bytes(contents))
        command = wrapper + [binary] + [a for a in case.get("args", [])]
        try:
            proc = subprocess.run(command, cwd=work, input=as_bytes(case.get("stdin", "")),
                                  capture_output=True, timeout=case.get("timeout", TIMEOUT) * timeout_scale)
        except subprocess.TimeoutExpired:
            return ["timed out"]
        stdout, stderr = proc.stdout, proc.stderr
        if "stdout_contains" in case:
            if as_bytes(case["stdout_contains"]) not in stdout:
                failures.append(f"stdout lacks {case['stdout_contains']!r}: {show(stdout)}")
        elif stdout != as_bytes(case.get("stdout", "")):
            failures.append(f"stdout\n    expected {show(as_bytes(case.get('stdout', '')))}\n"
                            f"    got      {show(stdout)}")
        if "stderr_contains" in case:
            if as_bytes(case["stderr_contains"]) not in stderr:
                failures.append(f"stderr lacks {case['stderr_contains']!r}: {show(stderr)}")
        elif stderr != as_bytes(case.get("stderr", "")):
            failures.append(f"stderr\n    expected {show(as_bytes(case.get('stderr', '')))}\n"
                            f"    got      {show(stderr)}")
        if proc.returncode != case.get("status", 0):
            failures.append(f"status: expected {case.get('status', 0)}, got {proc.returncode}")
        expected_files = case.get("expect_files", {})
        for name, contents in expected_files.items():
            path = os.path.join(work, name)
            if not os.path.exists(path):
                failures.append(f"file {name} missing")
                continue
            with open(path, "rb") as f:
                data = f.read()
            if data != as_bytes(contents):
                failures.append(f"file {name}\n    expected {show(as_bytes(contents))}\n"
                                f"    got      {show(data)}")
        allowed = set(files) | set(expected_files) | set(case.get("may_leave", []))
        for root, dirs, names in os.walk(work):
            for name in names + [d for d in dirs if not os.listdir(os.path.join(root, d))]:
                rel = os.path.relpath(os.path.join(root, name), work)
                if rel not in allowed:
                    failures.append(f"left behind: {rel}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--wrapper", default="", help="command to run the binary under")
    parser.add_argument("--filter", default="", help="run only cases whose name contains this")
    parser.add_argument("--timeout-scale", type=float, default=1,
                        help="multiply every time limit (for slow wrappers)")
    parser.add_argument("tables", nargs="+")
    options = parser.parse_args()
    wrapper = options.wrapper.split()
    passed = failed = 0
    for table in options.tables:
        with open(table, "rb") as f:
            cases = tomllib.load(f).get("case", [])
        for case in cases:
            if options.filter not in case["name"]:
                continue
            failures = run_case(case, options.bin_dir, wrapper, options.timeout_scale)
            if failures:
                failed += 1
                print(f"FAIL {os.path.basename(table)}: {case['name']}")
                for failure in failures:
                    print("  " + failure)
            else:
                passed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
