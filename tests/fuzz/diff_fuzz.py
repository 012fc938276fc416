#!/usr/bin/env python3
"""Differential fuzzing of whole programs: two builds, one verdict.

Runs random valid programs (program_gen.py) on two builds of quib, each run
in a fresh directory, and demands that standard output, standard error, the
exit status and every file left in the directory are the same. The usual
pair is the normal build (--a) and the plain build, the one with every fast
path off (--b).

    diff_fuzz.py --a build --b build-plain --seed 7 --count 2000
    diff_fuzz.py --a build --b build-plain --seconds 180        # fresh seed
    diff_fuzz.py --a build --b build-plain --seed 7 --case 1234  # one case again
    diff_fuzz.py --a build --seed 7 --count 300                  # parse check
    diff_fuzz.py --a build --b build-plain --profile heap --count 20000  # heap-filling programs only

--a and --b name a binary or the directory that holds it. A case is made
from the seed, its number, --avoid and --profile alone, so the same four
give the same program on every machine. For each difference the case is reduced
(statements, items, -F and -w, records and fields dropped while the difference stays),
printed, and written as a reproducer directory under --out: the input
files, the arguments, run.sh, both results and a TOML case for tests/e2e
whose expected texts are those of the --b build (check them by hand before
keeping the case). Without --b, each program runs on --a alone and must be
accepted by its parser. The status is 1 when a difference (or a rejected
program) was found, 0 otherwise.
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_gen  # noqa: E402

TEMP_PROGRAM_PREFIX = "$$temp$$"


class Result:
    def __init__(self, stdout, stderr, status, files, timed_out):
        self.stdout = stdout
        self.stderr = stderr
        self.status = status
        self.files = files  # {name: bytes} written or changed by the run
        self.timed_out = timed_out

    def key(self):
        return (self.stdout, self.stderr, self.status, sorted(self.files.items()), self.timed_out)

    def describe(self, limit=1500):
        lines = [f"status {self.status}" + (" (timed out)" if self.timed_out else ""),
                 f"stdout {show(self.stdout, limit)}", f"stderr {show(self.stderr, limit)}"]
        for name, data in sorted(self.files.items()):
            lines.append(f"file {name}: {show(data, limit)}")
        return "\n".join(lines)


def shell_word(word):
    """The word as a POSIX shell reads it; a program argument in double quotes."""
    if "'" in word and not any(c in word for c in "\n"):
        escaped = "".join("\\" + c if c in '\\"$`' else c for c in word)
        return f'"{escaped}"'
    return shlex.quote(word)


def command_line(args):
    return " ".join(shell_word(a) for a in args)


def show(data, limit):
    text = repr(data)
    return text if len(text) <= limit else text[:limit] + f"... ({len(data)} bytes)"


def as_bytes(text):
    return text.encode("latin-1")


def run_once(binary, args, files, stdin, timeout):
    with tempfile.TemporaryDirectory(prefix="quib-diff-") as work:
        for name, text in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(as_bytes(text))
        try:
            proc = subprocess.run([binary] + args, cwd=work, input=as_bytes(stdin), capture_output=True,
                                  timeout=timeout)
            stdout, stderr, status, timed_out = proc.stdout, proc.stderr, proc.returncode, False
        except subprocess.TimeoutExpired as e:
            stdout, stderr, status, timed_out = e.stdout or b"", e.stderr or b"", None, True
        written = {}
        for name in sorted(os.listdir(work)):
            path = os.path.join(work, name)
            if name.startswith(TEMP_PROGRAM_PREFIX):
                # Its name holds the process id; that it is there is enough.
                written[TEMP_PROGRAM_PREFIX + "*"] = b"(left behind)"
                continue
            if os.path.isdir(path):
                written[name + "/"] = b"(directory)"
                continue
            with open(path, "rb") as f:
                data = f.read()
            if name not in files or as_bytes(files[name]) != data:
                written[name] = data
        return Result(stdout, stderr, status, written, timed_out)


def run_pair(options, case, keep=None):
    args = case.args(keep)
    files = case.input_files(keep)
    a = run_once(options.a, args, files, case.stdin, options.timeout)
    b = run_once(options.b, args, files, case.stdin, options.timeout)
    if a.timed_out != b.timed_out:
        # A slow program near the limit on a loaded machine: one build may
        # end just inside it and the other just outside. Both run again with
        # room to end before a timeout counts as a difference.
        a = run_once(options.a, args, files, case.stdin, options.timeout * 6)
        b = run_once(options.b, args, files, case.stdin, options.timeout * 6)
    return a, b


def differs(a, b):
    if a.timed_out and b.timed_out:
        return False
    return a.key() != b.key()


def make_case(seed, number, avoid=(), profile=None):
    return program_gen.make_case(random.Random(f"{seed}/{number}"), avoid, profile)


# --------------------------------------------------------------- reduction


class Reduction:
    """Drops parts of a case while the two builds still differ."""

    def __init__(self, options, case):
        self.options = options
        self.case = case
        self.dropped = set()
        self.budget = options.reduce_runs

    def keep(self, node):
        return id(node) not in self.dropped

    def still_differs(self):
        if self.budget <= 0:
            return False
        self.budget -= 1
        a, b = run_pair(self.options, self.case, self.keep)
        return differs(a, b)

    def drop_statements(self):
        changed = True
        while changed and self.budget > 0:
            changed = False
            for node in list(self.case.program.walk())[1:]:
                if node.fixed or id(node) in self.dropped:
                    continue
                self.dropped.add(id(node))
                if self.still_differs():
                    changed = True
                else:
                    self.dropped.discard(id(node))

    def drop_options(self):
        """Drops -F and -w arguments that the difference does not need."""
        for option in list(self.case.options):
            if self.budget <= 0:
                return
            saved = list(self.case.options)
            self.case.options.remove(option)
            if not self.still_differs():
                self.case.options = saved

    def drop_records(self):
        for name in sorted(self.case.files):
            lines = self.case.files[name].split("\n")
            ending = lines[-1] == ""
            if ending:
                lines.pop()
            chunk = max(1, len(lines) // 2)
            while chunk >= 1 and self.budget > 0:
                start = 0
                while start < len(lines) and self.budget > 0:
                    trial = lines[:start] + lines[start + chunk:]
                    saved = self.case.files[name]
                    self.case.files[name] = "\n".join(trial) + ("\n" if ending and trial else "")
                    if self.still_differs():
                        lines = trial
                    else:
                        self.case.files[name] = saved
                        start += chunk
                if chunk == 1:
                    break
                chunk //= 2

    def drop_words(self):
        """Drops single fields (and the separators before them) of the
        records that remain, and shortens long runs of one character."""
        for name in sorted(self.case.files):
            pieces = re.split(r"([ \t\n]+)", self.case.files[name])
            at = 0
            while at < len(pieces) and self.budget > 0:
                piece = pieces[at]
                if not piece or piece[0] in " \t\n":
                    at += 1
                    continue
                saved = self.case.files[name]
                shorter = None
                if len(piece) > 8 and len(set(piece)) == 1:
                    shorter = pieces[:at] + [piece[: len(piece) // 2]] + pieces[at + 1:]
                trials = [pieces[:at] + pieces[at + 1:]]
                if at > 0 and "\n" not in pieces[at - 1]:
                    trials.insert(0, pieces[:at - 1] + pieces[at + 1:])
                if shorter:
                    trials.append(shorter)
                for trial in trials:
                    self.case.files[name] = "".join(trial)
                    if self.still_differs():
                        pieces = trial
                        break
                    self.case.files[name] = saved
                else:
                    at += 1

    def run(self):
        self.drop_statements()
        self.drop_options()
        self.drop_records()
        self.drop_words()
        self.drop_statements()
        return self.keep


# ------------------------------------------------------------------ output


def toml_string(text):
    out = ['"']
    for ch in text:
        code = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif code < 32 or code >= 127:
            out.append(f"\\u{code:04x}")
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def toml_case(name, case, keep, result):
    text = lambda data: data.decode("latin-1")
    lines = ["[[case]]", f"name = {toml_string(name)}",
             "args = [" + ", ".join(toml_string(a) for a in case.args(keep)) + "]"]
    if case.stdin:
        lines.append(f"stdin = {toml_string(case.stdin)}")
    lines.append(f"stdout = {toml_string(text(result.stdout))}")
    lines.append(f"stderr = {toml_string(text(result.stderr))}")
    lines.append(f"status = {result.status}")
    inputs = case.input_files(keep)
    lines.append("[case.files]")
    for file_name, contents in sorted(inputs.items()):
        lines.append(f"{toml_string(file_name)} = {toml_string(contents)}")
    written = {n: d for n, d in result.files.items() if not n.startswith(TEMP_PROGRAM_PREFIX)}
    if written:
        lines.append("[case.expect_files]")
        for file_name, data in sorted(written.items()):
            lines.append(f"{toml_string(file_name)} = {toml_string(text(data))}")
    return "\n".join(lines) + "\n"


def write_reproducer(options, seed, number, case, keep, a, b):
    folder = os.path.join(options.out, f"seed{seed}-case{number}")
    if os.path.exists(folder):
        shutil.rmtree(folder)
    inputs = os.path.join(folder, "inputs")
    os.makedirs(inputs)
    for name, text in case.input_files(keep).items():
        with open(os.path.join(inputs, name), "wb") as f:
            f.write(as_bytes(text))
    with open(os.path.join(folder, "stdin"), "wb") as f:
        f.write(as_bytes(case.stdin))
    with open(os.path.join(folder, "args.json"), "w") as f:
        json.dump(case.args(keep), f, indent=1)
    with open(os.path.join(folder, "run.sh"), "w") as f:
        f.write("#!/usr/bin/env bash\n"
                "# Usage: run.sh QUIB_BINARY: runs the case in a fresh copy of its inputs.\n"
                "set -u\nhere=$(cd \"$(dirname \"$0\")\" && pwd)\nbin=$(realpath \"$1\")\n"
                "work=$(mktemp -d)\ncp -r \"$here/inputs/.\" \"$work\"\ncd \"$work\"\n"
                f"\"$bin\" {command_line(case.args(keep))} < \"$here/stdin\"\n"
                "status=$?\necho \"status $status\" >&2\n"
                "# What the run wrote or changed besides its output.\n"
                "for f in \"$work\"/* \"$work\"/.[!.]*; do\n"
                "  [ -e \"$f\" ] || continue\n"
                "  name=$(basename \"$f\")\n"
                "  if ! cmp -s \"$f\" \"$here/inputs/$name\" 2>/dev/null; then echo \"--- file $name\" >&2; "
                "cat \"$f\" >&2; fi\n"
                "done\nrm -rf \"$work\"\n")
    os.chmod(os.path.join(folder, "run.sh"), 0o755)
    for label, result in (("a", a), ("b", b)):
        with open(os.path.join(folder, f"result_{label}.txt"), "w") as f:
            f.write(result.describe(limit=100000) + "\n")
    with open(os.path.join(folder, "case.toml"), "w") as f:
        f.write(f"# seed {seed}, case {number}: expected texts are the --b build's; check them.\n")
        f.write(toml_case(f"differential seed {seed} case {number}", case, keep, b))
    return folder


def report(options, seed, number, case, keep, a, b):
    profile = f", profile {options.profile}" if options.profile else ""
    print(f"\n=== DIFFERENCE: seed {seed}, case {number}{profile} ===")
    print("args:   " + command_line(case.args(keep)))
    if case.program_in_file:
        print("prog.awk: " + case.program_text(keep))
    for name, text in sorted(case.files.items()):
        print(f"{name}: {show(text, 600)}")
    if case.stdin:
        print(f"stdin: {show(case.stdin, 600)}")
    print(f"--- a: {options.a}\n{a.describe()}")
    print(f"--- b: {options.b}\n{b.describe()}")
    folder = write_reproducer(options, seed, number, case, keep, a, b)
    print(f"reproducer: {folder}  (run.sh BINARY; case.toml for tests/e2e)")
    sys.stdout.flush()


# -------------------------------------------------------------------- main


def binary_path(path, name):
    path = os.path.abspath(path)
    if os.path.isdir(path):
        path = os.path.join(path, name)
    if not os.access(path, os.X_OK):
        sys.exit(f"diff_fuzz: no executable {path}")
    return path


def check_case(options, seed, number):
    case = make_case(seed, number, options.avoid, options.profile)
    if options.b is None:
        a = run_once(options.a, case.args(), case.input_files(), case.stdin, options.timeout)
        return number, case, a, a
    a, b = run_pair(options, case)
    return number, case, a, b


# Messages of the scanner, the parser and the code generator: a generated
# program is valid, so none of them may appear.
TRANSLATION_ERRORS = re.compile(rb"Syntax error|AWKLEX|AWKYAC|AWKGEN|AWKCMP|AWKRUN05E")


def rejected(result):
    return TRANSLATION_ERRORS.search(result.stdout + result.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--a", required=True, help="first build: binary or its directory (the normal build)")
    parser.add_argument("--b", help="second build: binary or its directory (the plain build); without it, "
                        "each program runs on --a alone and must be accepted by its parser")
    parser.add_argument("--bin", default="quib", help="binary name inside a directory (quib or quibos2)")
    parser.add_argument("--seed", type=int, help="default: the time, printed")
    parser.add_argument("--count", type=int, help="number of programs")
    parser.add_argument("--seconds", type=float, help="run for this long (with --count: whichever ends first)")
    parser.add_argument("--first", type=int, default=0, help="number of the first case")
    parser.add_argument("--case", type=int, help="run only this case number")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--timeout", type=float, default=10, help="seconds per run")
    parser.add_argument("--max-differences", type=int, default=5, help="stop after this many")
    parser.add_argument("--reduce-runs", type=int, default=400, help="runs the reduction of one case may take")
    parser.add_argument("--out", default="diff-fuzz-found", help="folder for reproducers")
    parser.add_argument("--show", action="store_true", help="print each program as it is made")
    parser.add_argument("--avoid", default="", help="comma-separated features to leave out, to look past a known "
                        "fault: " + ", ".join(sorted(program_gen.AVOIDABLE)))
    parser.add_argument("--profile", choices=sorted(program_gen.PROFILES),
                        help="make every program of this kind (default: each kind by its weight, "
                        + ", ".join(f"{p} {w}" for p, w in program_gen.PROFILES.items()) + ")")
    options = parser.parse_args()
    options.avoid = tuple(a for a in options.avoid.split(",") if a)
    for feature in options.avoid:
        if feature not in program_gen.AVOIDABLE:
            sys.exit(f"diff_fuzz: --avoid {feature}: not one of {', '.join(sorted(program_gen.AVOIDABLE))}")
    if options.profile in options.avoid:
        sys.exit(f"diff_fuzz: --profile {options.profile} is also in --avoid")
    options.a = binary_path(options.a, options.bin)
    options.b = binary_path(options.b, options.bin) if options.b else None
    if options.count is None and options.seconds is None and options.case is None:
        options.count = 1000
    seed = options.seed if options.seed is not None else int(time.time())
    print(f"diff_fuzz: seed {seed}; a = {options.a}; b = {options.b or '(none: parse check)'}"
          + (f"; profile {options.profile}" if options.profile else ""), flush=True)

    if options.case is not None:
        numbers = iter([options.case])
    elif options.count is not None:
        numbers = iter(range(options.first, options.first + options.count))
    else:
        numbers = iter(range(options.first, 1 << 62))
    started = time.monotonic()
    deadline = started + options.seconds if options.seconds else None
    ran = timeouts = heap_ends = differences = 0
    statuses = {}
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        pending = {}
        def fill():
            while len(pending) < options.jobs * 2:
                if deadline and time.monotonic() >= deadline:
                    return
                number = next(numbers, None)
                if number is None:
                    return
                pending[number] = pool.submit(check_case, options, seed, number)
        fill()
        while pending:
            number = min(pending)  # results are taken in case order
            _, case, a, b = pending.pop(number).result()
            ran += 1
            if options.show:
                print(f"case {number}: {case.args()}")
            if a.timed_out and b.timed_out:
                # Not a difference, but a program that should have ended.
                timeouts += 1
                print(f"timed out on both: seed {seed}, case {number}: {command_line(case.args())}"[:2000])
            statuses[a.status] = statuses.get(a.status, 0) + 1
            if b"AWKMEM01E" in a.stderr or b"AWKMEM01E" in b.stderr:
                heap_ends += 1
            if options.b is None and rejected(a):
                differences += 1
                print(f"\n=== REJECTED: seed {seed}, case {number} ===\nargs:   {command_line(case.args())}")
                if case.program_in_file:
                    print("prog.awk: " + case.program_text())
                print(a.describe())
                if differences >= options.max_differences:
                    break
            elif differs(a, b):
                differences += 1
                keep = Reduction(options, case).run()
                ra, rb = run_pair(options, case, keep)
                if not differs(ra, rb):  # flaky: show the whole case
                    keep, ra, rb = None, a, b
                report(options, seed, number, case, keep, ra, rb)
                if differences >= options.max_differences:
                    for future in pending.values():
                        future.cancel()
                    break
            fill()
    elapsed = time.monotonic() - started
    rate = ran / elapsed * 60 if elapsed else 0
    what = "rejected" if options.b is None else "differences"
    print(f"diff_fuzz: seed {seed}: {ran} programs in {elapsed:.1f} s ({rate:.0f} a minute), "
          f"{differences} {what}, {heap_ends} ran out of heap, {timeouts} timed out on both, "
          f"statuses {dict(sorted(statuses.items(), key=lambda kv: str(kv[0])))}")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
