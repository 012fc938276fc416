#!/usr/bin/env python3
"""Builds the interpreter fuzz corpus from the end-to-end tables.

Every case whose program is a command-line argument (or a -f file of the
case) becomes one seed in the driver's input layout: two bytes of program
length, one byte of heap choice, the program, then the first data file.
Usage: make_seeds.py OUT_DIR TABLE...
"""
import hashlib
import os
import sys
import tomllib


def seeds(case):
    args = case.get("args", [])
    files = case.get("files", {})
    program = None
    for i, arg in enumerate(args):
        if arg.startswith("'"):
            program = arg[1:-1]
        elif arg == "-f" and i + 1 < len(args) and args[i + 1] in files:
            program = files[args[i + 1]]
        elif arg.startswith("-f") and arg[2:] in files:
            program = files[arg[2:]]
    if program is None:
        return
    data = ""
    for arg in args:
        if arg in files and files[arg] != program:
            data = files[arg]
            break
    if not data:
        data = case.get("stdin", "")
    body = program.encode("latin-1")
    if len(body) > 0xFFFF:
        return  # too long for the length field; the fuzzer wants small inputs anyway
    yield len(body).to_bytes(2, "big") + b"\0" + body + data.encode("latin-1")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    count = 0
    for table in sys.argv[2:]:
        with open(table, "rb") as f:
            for case in tomllib.load(f).get("case", []):
                for seed in seeds(case):
                    name = hashlib.sha1(seed).hexdigest()[:16]
                    with open(os.path.join(out, name), "wb") as f:
                        f.write(seed)
                    count += 1
    print(f"{count} seeds in {out}")


if __name__ == "__main__":
    main()
