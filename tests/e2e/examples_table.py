#!/usr/bin/env python3
"""Builds the table of end-to-end cases that runs every program in examples/.

Each example NAME is made of:

  examples/NAME.awk       the program; a comment line "# Run: quib ARGS"
                          gives the command line, as the README shows it
  the data files          the arguments of that line that name files in
                          examples/
  examples/NAME.out       the expected standard output
  examples/NAME.out.FILE  (optional) the expected contents of FILE, a file
                          that the program writes

  examples_table.py            writes the table to standard output
  examples_table.py --write    writes it to tests/e2e/examples.toml
  examples_table.py --check    fails if the table on disk differs from the
                               one the examples give, so neither can change
                               without the other
"""
import argparse
import difflib
import os
import re
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
RUN_LINE = re.compile(r"^# Run: quib (.*)$", re.M)


def toml_string(text, multiline=True):
    # A multi-line literal string keeps a text of several lines readable;
    # keys, single lines and anything such a string cannot hold are written
    # as basic strings with escapes.
    if (multiline and "\n" in text and "'" not in text
            and all(c == "\n" or c == "\t" or " " <= c <= "~" for c in text)):
        return "'''\n" + text + "'''"
    out = []
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif " " <= c <= "~":
            out.append(c)
        else:
            out.append("\\u%04x" % ord(c))
    return '"' + "".join(out) + '"'


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def build_table():
    names = sorted(f[:-4] for f in os.listdir(EXAMPLES) if f.endswith(".awk"))
    if not names:
        sys.exit(f"no examples in {EXAMPLES}")
    lines = ["# Every program in examples/, run as its \"# Run:\" line says.",
             "# Made by tests/e2e/examples_table.py from examples/; do not edit by hand.", ""]
    for name in names:
        program = read(os.path.join(EXAMPLES, name + ".awk"))
        match = RUN_LINE.search(program)
        if not match:
            sys.exit(f"examples/{name}.awk has no '# Run: quib ...' line")
        args = shlex.split(match.group(1))
        inputs = [name + ".awk"] + [a for a in args
                                    if a != name + ".awk"
                                    and os.path.isfile(os.path.join(EXAMPLES, a))]
        expected_out = os.path.join(EXAMPLES, name + ".out")
        if not os.path.isfile(expected_out):
            sys.exit(f"examples/{name}.out is missing")
        written = sorted(f[len(name) + 5:] for f in os.listdir(EXAMPLES)
                         if f.startswith(name + ".out."))
        lines.append("[[case]]")
        lines.append(f"name = {toml_string('example ' + name)}")
        lines.append("args = [" + ", ".join(toml_string(a) for a in args) + "]")
        lines.append(f"stdout = {toml_string(read(expected_out))}")
        lines.append("[case.files]")
        for f in inputs:
            lines.append(f"{toml_string(f, False)} = {toml_string(read(os.path.join(EXAMPLES, f)))}")
        if written:
            lines.append("[case.expect_files]")
            for f in written:
                contents = read(os.path.join(EXAMPLES, name + ".out." + f))
                lines.append(f"{toml_string(f, False)} = {toml_string(contents)}")
        lines.append("")
    return "\n".join(lines)


def table_path():
    return os.path.join(HERE, "examples.toml")


def main():
    parser = argparse.ArgumentParser()
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--write", action="store_true")
    group.add_argument("--check", action="store_true")
    options = parser.parse_args()
    table = build_table()
    path = table_path()
    if options.write:
        with open(path, "w") as f:
            f.write(table)
        return 0
    if options.check:
        on_disk = read(path) if os.path.exists(path) else ""
        if on_disk != table:
            sys.stdout.writelines(difflib.unified_diff(
                on_disk.splitlines(True), table.splitlines(True), path, "from examples/"))
            print(f"\n{os.path.basename(path)} is out of date: run {sys.argv[0]} --write")
            return 1
        return 0
    sys.stdout.write(table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
