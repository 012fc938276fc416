#!/usr/bin/env python3
"""The ZIP for Windows: what it holds, and that its quib.exe runs.

Makes the package with cpack in the cross build's directory, then checks
that it holds the two editions (importing only Windows' own DLLs), the
manual as plain text, the README and every example, all texts with CR LF
line ends, and that the packaged quib.exe gives an example's expected
output byte for byte.

  check_package.py BUILD_DIR SOURCE_DIR [--emulator wine]
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

# The DLLs of Windows itself that the editions may import.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}


def imported_dlls(exe):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True,
                          text=True, check=True).stdout
    return {line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
            if "DLL Name:" in line}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("source_dir")
    parser.add_argument("--emulator", default="")
    options = parser.parse_args()
    failures = []
    for old in glob.glob(os.path.join(options.build_dir, "quib-*-windows-x86_64.zip")):
        os.remove(old)
    subprocess.run(["cpack", "-G", "ZIP"], cwd=options.build_dir, check=True,
                   stdout=subprocess.DEVNULL)
    [package] = glob.glob(os.path.join(options.build_dir, "quib-*-windows-x86_64.zip"))
    top = os.path.basename(package)[:-len(".zip")]
    examples = sorted(os.listdir(os.path.join(options.source_dir, "examples")))
    expected = {f"{top}/{name}" for name in
                ["quib.exe", "quibos2.exe", "quib.txt", "README.txt"]
                + [f"examples/{e}" for e in examples]}
    with zipfile.ZipFile(package) as z, tempfile.TemporaryDirectory() as work:
        held = {n for n in z.namelist() if not n.endswith("/")}
        for name in sorted(expected - held):
            failures.append(f"missing: {name}")
        for name in sorted(held - expected):
            failures.append(f"not expected: {name}")
        z.extractall(work)
        root = os.path.join(work, top)
        for name in sorted(held & expected):
            data = open(os.path.join(work, name), "rb").read()
            if name.endswith(".exe"):
                extra = imported_dlls(os.path.join(work, name)) - SYSTEM_DLLS
                if extra:
                    failures.append(f"{name} imports {sorted(extra)}")
            elif data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
                failures.append(f"{name}: not every line ends in CR LF")
        manual = open(os.path.join(root, "quib.txt"), "rb").read()
        if b"\b" in manual or b"\x1b" in manual or b"WINDOWS" not in manual:
            failures.append("quib.txt is not the manual as plain text")
        examples_dir = os.path.join(root, "examples")
        if os.path.isdir(examples_dir):
            run = subprocess.run(options.emulator.split() + [
                os.path.join(root, "quib.exe"), "-f", "total.awk", "items.txt"],
                cwd=examples_dir, capture_output=True, timeout=60)
            want = open(os.path.join(examples_dir, "total.out"), "rb").read()
            if run.returncode != 0 or run.stdout != want:
                failures.append(f"the packaged quib.exe gave {run.stdout!r} "
                                f"(status {run.returncode}), not {want!r}")
    for failure in failures:
        print("FAIL " + failure)
    print("package " + os.path.basename(package) + (": failed" if failures else ": as expected"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
