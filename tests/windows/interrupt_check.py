#!/usr/bin/env python3
"""A Windows edition ended while it runs leaves no temporary program file.

Two ways: Ctrl-C typed at its console (under wine, a pseudo-terminal is the
console), and the process ended from outside (its host process killed, as
TerminateProcess would). Either way the run ends and the file the program
text was written to is gone: the system deletes it with its last handle.

The exit status is not checked: Windows ends a console program on Ctrl-C
with STATUS_CONTROL_C_EXIT, wine 8 with 0.

  interrupt_check.py --emulator wine path/to/quib.exe
"""
import argparse
import glob
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = "'BEGIN { print \"started\"; while (1) x = 1 }'"
TIMEOUT = 30


def temp_files(work):
    return glob.glob(os.path.join(work, "$$temp$$*"))


def wait_until(condition, what):
    deadline = time.time() + TIMEOUT
    while not condition():
        if time.time() > deadline:
            raise TimeoutError(what)
        time.sleep(0.05)


def ctrl_c_at_the_console(emulator, quib, work):
    pid, terminal = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execvp(emulator[0], emulator + [quib, PROGRAM, "data"])
    seen = b""

    def started():
        nonlocal seen
        while select.select([terminal], [], [], 0)[0]:
            try:
                seen += os.read(terminal, 4096)
            except OSError:
                break
        # The console draws its text between escape sequences.
        return b"started" in re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", seen)

    try:
        wait_until(started, "the program did not start")
        if not temp_files(work):
            return ["no temporary program file while the program runs"]
        os.write(terminal, b"\x03")
        deadline = time.time() + TIMEOUT
        while os.waitpid(pid, os.WNOHANG)[0] == 0:
            if time.time() > deadline:
                return ["Ctrl-C did not end the run"]
            started()  # keeps the terminal drained
            time.sleep(0.05)
        pid = 0
    finally:
        if pid:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(terminal)
    return [f"left behind after Ctrl-C: {name}" for name in temp_files(work)]


def ended_from_outside(emulator, quib, work):
    run = subprocess.Popen(emulator + [quib, PROGRAM, "data"], cwd=work,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    try:
        wait_until(lambda: temp_files(work), "the program did not start")
        run.kill()
        run.wait(TIMEOUT)
    finally:
        if run.poll() is None:
            run.kill()
            run.wait()
    # The file goes when the system has closed the ended process's handles.
    try:
        wait_until(lambda: not temp_files(work), "")
    except TimeoutError:
        return [f"left behind after the kill: {name}" for name in temp_files(work)]
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", default="", help="command to run the program under")
    parser.add_argument("quib")
    options = parser.parse_args()
    emulator = options.emulator.split()
    failures = []
    for check in (ctrl_c_at_the_console, ended_from_outside):
        with tempfile.TemporaryDirectory(prefix="quib-interrupt-") as work:
            with open(os.path.join(work, "data"), "w") as f:
                f.write("x\n")
            try:
                found = check(emulator, os.path.abspath(options.quib), work)
            except TimeoutError as error:
                found = [str(error)]
            for failure in found:
                print(f"FAIL {check.__name__}: {failure}")
            failures += found
    print("interrupt checks: " + ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
