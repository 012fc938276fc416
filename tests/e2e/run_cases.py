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
  stdout_to
           where standard output goes instead of being captured: a path
           opened for writing (such as "/dev/full"), "closed" (descriptor
           1 closed) or "broken pipe" (a pipe whose reader has gone)
  stdin_from
           where standard input comes from instead of `stdin`: a path,
           relative to the run's directory, opened for reading (a
           directory too), or "closed" (descriptor 0 closed)
  sigpipe  "ignore": the run starts with SIGPIPE ignored, as a caller that
           handles EPIPE itself leaves it (default: SIGPIPE's default)

  posix_only
           true: the case needs a POSIX shell, POSIX signals or POSIX
           devices; it is skipped for the Windows editions
  windows_only
           true: the case runs only for the Windows editions
  exact_bytes
           true: the Windows editions' output is compared as it is; without
           it, each CR LF in their standard output, standard error and
           expected files is compared as a newline
  command  run this (after the wrapper) in place of the interpreter, with
           both editions copied into the run's directory first so that a
           batch file can call them by name; they may stay there

A status of -N says that signal N ended the run.

--platform windows runs the Windows editions (quib.exe, quibos2.exe), usually
with --wrapper wine; the default, posix, skips the windows_only cases.

Every text is read as Latin-1, so "\\u00ff" is the byte 0xFF and "\\u0000" a
NUL byte. Each case runs in a fresh temporary directory; afterwards nothing
may be there but the input files and the expected files.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import tomllib

TIMEOUT = 20


def as_bytes(text):
    return text.encode("latin-1")


def show(data):
    return repr(data)[:2000]


def open_stream(where, work, for_writing):
    """The descriptor a redirected standard stream of a case starts from,
    or None when the child is to find that descriptor closed."""
    if where == "closed":
        return None
    if where == "broken pipe":
        reader, writer = os.pipe()
        os.close(reader)
        return writer
    path = os.path.join(work, where)
    return os.open(path, os.O_WRONLY if for_writing else os.O_RDONLY)


def child_setup(close_fds, ignore_sigpipe):
    """What the child does before the binary starts; None when nothing."""
    if not close_fds and not ignore_sigpipe:
        return None

    def setup():
        if ignore_sigpipe:
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)
        for fd in close_fds:
            os.close(fd)
    return setup


EDITIONS = ("quib", "quibos2")


def runs_on(case, platform):
    if platform == "windows":
        return not case.get("posix_only", False)
    return not case.get("windows_only", False)


def run_case(case, bin_dir, wrapper, timeout_scale=1, platform="posix"):
    failures, silent = run_case_once(case, bin_dir, wrapper, timeout_scale, platform)
    # Under a wrapper such as wine, a start that fails before the
    # interpreter runs ends without a byte on either stream; quib itself
    # never fails in silence. Such a run is tried once more.
    if failures and silent and wrapper:
        failures, _ = run_case_once(case, bin_dir, wrapper, timeout_scale, platform)
    return failures


def run_case_once(case, bin_dir, wrapper, timeout_scale, platform):
    """The case's failures, and whether the run failed without any output."""
    failures = []
    suffix = ".exe" if platform == "windows" else ""
    binary = os.path.join(os.path.abspath(bin_dir), case.get("bin", "quib") + suffix)
    # The Windows editions write each newline as CR LF; most cases hold
    # what every platform writes, with plain newlines.
    fold = platform == "windows" and not case.get("exact_bytes", False)

    def written(data):
        return data.replace(b"\r\n", b"\n") if fold else data

    with tempfile.TemporaryDirectory(prefix="quib-case-") as work:
        files = case.get("files", {})
        for name, contents in files.items():
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(as_bytes(contents))
        copies = []
        if "command" in case:
            for edition in EDITIONS:
                copies.append(edition + suffix)
                shutil.copy(os.path.join(os.path.abspath(bin_dir), copies[-1]), work)
            command = wrapper + case["command"]
        else:
            command = wrapper + [binary] + [a for a in case.get("args", [])]
        streams = {"stdout": subprocess.PIPE}
        if "stdin_from" not in case:
            streams["input"] = as_bytes(case.get("stdin", ""))
        close_in_child, opened = [], []
        for name, key, fd, writing in (("stdin", "stdin_from", 0, False),
                                       ("stdout", "stdout_to", 1, True)):
            if key in case:
                stream = open_stream(case[key], work, writing)
                if stream is None:
                    streams[name] = subprocess.DEVNULL
                    close_in_child.append(fd)
                else:
                    streams[name] = stream
                    opened.append(stream)
        try:
            proc = subprocess.run(command, cwd=work, stderr=subprocess.PIPE, **streams,
                                  preexec_fn=child_setup(close_in_child,
                                                         case.get("sigpipe") == "ignore"),
                                  timeout=case.get("timeout", TIMEOUT) * timeout_scale)
        except subprocess.TimeoutExpired:
            return ["timed out"], False
        finally:
            for stream in opened:
                os.close(stream)
        stdout, stderr = written(proc.stdout or b""), written(proc.stderr)
        if "stdout_to" in case:
            pass  # nothing was captured
        elif "stdout_contains" in case:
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
                data = written(f.read())
            if data != as_bytes(contents):
                failures.append(f"file {name}\n    expected {show(as_bytes(contents))}\n"
                                f"    got      {show(data)}")
        allowed = set(files) | set(expected_files) | set(case.get("may_leave", [])) | set(copies)
        for root, dirs, names in os.walk(work):
            for name in names + [d for d in dirs if not os.listdir(os.path.join(root, d))]:
                rel = os.path.relpath(os.path.join(root, name), work)
                if rel not in allowed:
                    failures.append(f"left behind: {rel}")
    silent = proc.returncode != 0 and not proc.stdout and not proc.stderr
    return failures, silent


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--wrapper", default="", help="command to run the binary under")
    parser.add_argument("--filter", default="", help="run only cases whose name contains this")
    parser.add_argument("--timeout-scale", type=float, default=1,
                        help="multiply every time limit (for slow wrappers)")
    parser.add_argument("--platform", choices=("posix", "windows"), default="posix",
                        help="which editions run: the POSIX ones, or the Windows .exe files")
    parser.add_argument("tables", nargs="+")
    options = parser.parse_args()
    wrapper = options.wrapper.split()
    passed = failed = skipped = 0
    for table in options.tables:
        with open(table, "rb") as f:
            cases = tomllib.load(f).get("case", [])
        for case in cases:
            if options.filter not in case["name"]:
                continue
            if not runs_on(case, options.platform):
                skipped += 1
                continue
            failures = run_case(case, options.bin_dir, wrapper, options.timeout_scale,
                                options.platform)
            if failures:
                failed += 1
                print(f"FAIL {os.path.basename(table)}: {case['name']}")
                for failure in failures:
                    print("  " + failure)
            else:
                passed += 1
    other = f", {skipped} for the other platform" if skipped else ""
    print(f"{passed} passed, {failed} failed{other}")
    # A table that runs nothing is a mistake, unless its cases are all for
    # the other platform.
    return 1 if failed or not (passed or skipped) else 0


if __name__ == "__main__":
    sys.exit(main())
