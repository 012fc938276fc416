#!/usr/bin/env python3
"""Lists the includes of src/ that run upward between the layers.

The folders form levels (LEVELS below); a file may include headers of its
own level and of the levels below. An include of a higher level's header is
an upward tie. The ties known and written down in docs/design.md (its
debts) are in KNOWN; the script lists every tie, says which are known, and
fails when there is one that is not. A known tie that has gone is only
reported, to be struck from KNOWN and from the design note.

Usage: scripts/check_layers.py [--src src]
"""
import argparse
import pathlib
import re
import sys

LEVELS = {
    "runtime": 0, "platform": 0,
    "records": 1, "regex": 1,
    "exec": 2, "builtins": 2, "plan": 2,
    "parser": 3, "scanner": 3, "driver": 3,
}

# (including folder, included header) pairs that run upward on purpose or
# as a known debt; docs/design.md says why each is there.
KNOWN = {
    # The one error exit, reached from every layer.
    ("runtime", "driver/exit.h"), ("records", "driver/exit.h"),
    ("regex", "driver/exit.h"), ("exec", "driver/exit.h"),
    ("builtins", "driver/exit.h"),
    # Start-up of the whole interpreter lives in the runtime.
    ("runtime", "builtins/builtin_table.h"), ("runtime", "exec/opcode_table.h"),
    ("runtime", "parser/emit.h"),
    # sub, gsub and match are built-in bodies kept with the matcher.
    ("regex", "builtins/arguments.h"), ("regex", "exec/eval_stack.h"),
    # The field array reads the plan's table of ELEMENTs named by a constant.
    ("records", "plan/tables.h"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.M)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--src", default=str(pathlib.Path(__file__).resolve().parent.parent / "src"))
    options = parser.parse_args()
    src = pathlib.Path(options.src)
    ties = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".y") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in LEVELS:
            continue
        for included_folder, rest in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if LEVELS.get(included_folder, -1) > LEVELS[folder]:
                header = f"{included_folder}/{rest}"
                ties.setdefault((folder, header), []).append(str(path.relative_to(src)))
    unknown = 0
    for (folder, header), files in sorted(ties.items()):
        known = (folder, header) in KNOWN
        unknown += not known
        mark = "known" if known else "NEW"
        print(f"{mark:5}  {folder} -> {header}: {', '.join(files)}")
    gone = sorted(KNOWN - ties.keys())
    for folder, header in gone:
        print(f"gone   {folder} -> {header}: remove it from KNOWN and docs/design.md")
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())
