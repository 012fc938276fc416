#!/usr/bin/env python3
"""Builds two tables of end-to-end cases whose programs or data are too long
to write by hand:

  heap_exhaustion.toml  the data heap filled by names, array elements,
                        labels, instructions and texts, and -w sizes
  hostile_input.toml    binary bytes, overlong lines and tokens, deep
                        nesting, unwritable files, formats from the data

  stress_tables.py            writes both tables to tests/e2e/
  stress_tables.py --check    fails if a table on disk differs from the one
                              this script gives

Which record's allocation fails first depends on the sizes of everything
allocated before it; the padding lengths below were found by trying.
"""
import argparse
import os

import examples_table  # the one TOML string writer of the generated tables
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def toml_string(text):
    return examples_table.toml_string(text, False)


def render(header, cases):
    lines = [header.rstrip("\n"), ""]
    for case in cases:
        lines.append("[[case]]")
        for key in ("name", "args", "stdin", "stdout", "stdout_contains", "stderr",
                    "stderr_contains", "status", "may_leave"):
            if key not in case:
                continue
            value = case[key]
            if isinstance(value, list):
                lines.append(f"{key} = [" + ", ".join(toml_string(v) for v in value) + "]")
            elif isinstance(value, int):
                lines.append(f"{key} = {value}")
            else:
                lines.append(f"{key} = {toml_string(value)}")
        for table in ("files", "expect_files"):
            if case.get(table):
                lines.append(f"[case.{table}]")
                for name, contents in case[table].items():
                    lines.append(f"{toml_string(name)} = {toml_string(contents)}")
        lines.append("")
    return "\n".join(lines)


def arg(program):
    return "'" + program + "'"


# ---------------------------------------------------------------- heap

OOM = "AWKMEM01E Out of memory\n"


def oom(kind):
    return f"AWKMEM01E Out of memory for {kind}\n"


def names_program():
    # Every new name costs a SYMBOL, its text and its VALUE; the long first
    # name moves the point where the heap runs out onto a SYMBOL.
    lines = ["?", "BEGIN { print \"never\" }", "{ " + "p" * 72 + " = 1"]
    lines += [f"v{i} = 1" for i in range(4000)]
    return "\n".join(lines) + "\n}\n"


def items_program(pad, count=3000):
    lines = ["BEGIN { print \"start%s\" }" % ("p" * pad)]
    lines += ["NR > 1 { n++ }"] * count
    return "\n".join(lines) + "\n"


def heap_cases():
    small = "{ x = $1 \"-\" $2; a[x] = NR; print x, NR, length(x) } END { for (k in a) print k, a[k] }"
    data = "a b\nc d\n"
    expected = "a-b 1.000000 3.000000 \nc-d 2.000000 3.000000 \na-b 1.000000 \nc-d 2.000000 \n"
    cases = []
    for size in ("1", "2", "100", "1000", "30720", "65512"):
        cases.append({
            "name": f"-w{size}: a small program runs normally, the heap grows on demand",
            "args": [f"-w{size}", arg(small), "data"],
            "stdout": expected,
            "files": {"data": data},
        })
    cases.append({
        "name": "-w1: a program that needs far more than one byte still runs",
        "args": ["-w1", arg('BEGIN { for (i = 0; i < 500; i++) a[i] = i "x"; s = 0 }'
                            ' END { for (k in a) s += k; print s, a[499] }'), "data"],
        "stdout": "124750.000000 499.000000x \n",
        "files": {"data": ""},
    })
    cases.append({
        "name": "SYMBOL: thousands of names; what the scanner wrote before stays",
        "args": ["-f", "prog", "data"],
        "stdout": "AWKLEX01E Unknown character/token found '?'.\n",
        "stderr": oom("SYMBOL"),
        "status": 2,
        "files": {"prog": names_program(), "data": "x\n"},
    })
    for kind, pad in (("ASSOC", 2), ("VALUE", 4)):
        cases.append({
            "name": f"{kind}: an array with ever more keys; the output before the loop stays",
            "args": [arg('BEGIN { print "start"; for (i = 0; i < 100000; i++) a[i "%s"] = 1;'
                         ' print "never" }' % ("k" * pad)), "data"],
            "stdout": "start \n",
            "stderr": oom(kind),
            "status": 2,
            "files": {"data": "x\n"},
        })
    cases.append({
        "name": "text: an array with ever more keys can also end on a key text",
        "args": [arg('BEGIN { print "start"; for (i = 0; i < 100000; i++) a[i] = 1;'
                     ' print "never" }'), "data"],
        "stdout": "start \n",
        "stderr": OOM,
        "status": 2,
        "files": {"data": "x\n"},
    })
    cases.append({
        "name": "LABEL: a long program of patterns",
        "args": ["-f", "prog", "data"],
        "stderr": oom("LABEL"),
        "status": 2,
        "files": {"prog": items_program(12), "data": "x\n"},
    })
    cases.append({
        "name": "INSTRUCTION: a long program of patterns",
        "args": ["-f", "prog", "data"],
        "stderr": oom("INSTRUCTION"),
        "status": 2,
        "files": {"prog": items_program(0), "data": "x\n"},
    })
    doubling = "".join(f"{2 ** k}.000000 \n" for k in range(1, 15))
    for size in ("1", "30720"):
        cases.append({
            "name": f"text: repeated concatenation doubles a text until it no longer fits (-w{size})",
            "args": [f"-w{size}", arg('BEGIN { print "start"; s = "x"; while (1) { s = s s;'
                                      ' print length(s) } }'), "data"],
            "stdout": "start \n" + doubling,
            "stderr": OOM,
            "status": 2,
            "files": {"data": "x\n"},
        })
    cases.append({
        "name": "text: records whose fields are kept fill the heap; the records before are printed",
        "args": [arg('{ print NR; a[NR] = $0 $0 $0 $0 }'), "data"],
        "stdout_contains": "1.000000 \n2.000000 \n3.000000 \n",
        "stderr": OOM,
        "status": 2,
        "files": {"data": ("y" * 100 + "\n") * 400},
    })
    cases.append({
        "name": "text: redirected output written before the heap ran out is in its file",
        "args": [arg('BEGIN { print "kept" > "out"; s = "x"; while (1) s = s s }'), "data"],
        "stderr": OOM,
        "status": 2,
        "files": {"data": "x\n"},
        "expect_files": {"out": "kept \n"},
    })
    # Every field text takes its room in the heap when the record is split,
    # whether the program reads the field or not: the heap fills at the
    # same request either way.
    cases.append({
        "name": "fields: the texts of fields never read leave room enough for all three records",
        "args": [arg('{ for (i = 0; i < 614; i++) h[i] = $(1 1) $NF; $j; print }'), "d"],
        "stdout": " \na.c ...1 \n0108x489688c7\t.\t99.5 \n",
        "files": {"d": "\na.c ...1\n0108x489688c7\t.\t99.5\n"},
    })
    cases.append({
        "name": "fields: a long field never read still needs its room when the record is split",
        "args": [arg('BEGIN { for (i = 0; i < 740; i++) h[i] = "xxxxxxxxxx" } { print $1 }'), "d"],
        "stderr": OOM,
        "status": 2,
        "files": {"d": "a " + "b" * 1500 + "\n"},
    })
    # Twelve fields a record, each 6 bytes longer than the record before's:
    # the rooms the split takes outgrow the spare blocks at the 19th record,
    # though the program reads only the record itself.
    growing = "".join(" ".join(chr(97 + j) * k for j in range(12)) + "\n"
                      for k in range(1, 160, 6))
    cases.append({
        "name": "fields: a program that reads only the record still needs the rooms of its "
                "growing fields",
        "args": [arg('BEGIN { for (i = 0; i < 740; i++) h[i] = "xxxxxxxxxx" } '
                     '{ print length($0) }'), "d"],
        "stdout": "".join("%d.000000 \n" % (12 * k + 11) for k in range(1, 109, 6)),
        "stderr": OOM,
        "status": 2,
        "files": {"d": growing},
    })
    # A record of 100 fields of 14 bytes, read only as the record: the
    # rooms of its first fields fill a heap that is nearly full before the
    # 100th field is seen; with a little more room, the 100th ends the run.
    hundred = " ".join("f%013d" % i for i in range(100)) + "\n"
    for count, stderr in ((740, OOM), (720, "AWKRUN99E No. fields exceeds maximum 99\n")):
        cases.append({
            "name": "fields: a record of 100 fields read only as the record, %d texts before it"
                    % count,
            "args": [arg('BEGIN { for (i = 0; i < %d; i++) h[i] = "xxxxxxxxxx" } '
                         '{ n += length($0) }' % count), "d"],
            "stderr": stderr,
            "status": 2,
            "files": {"d": hundred},
        })
    # The texts of NR and FNR outgrow their blocks at the 10,000th count.
    # A program that never names them still has those blocks grown at that
    # record, so the heap, filled to the brim just before, fails there: the
    # first 9,999 records are read.
    fill = '{ if (++x == 9990) for (i = 0; i < 773; i++) a[i] = 1; if (x > 9996) print x }'
    # (The second file's name is as long as it is because FILENAME's text is
    # in the heap too.)
    for files, what in ((["data"], "NR and FNR reach"), (["one", "data"], "NR alone reaches")):
        cases.append({
            "name": f"counters: the heap fills where {what} 10,000, though the program "
                    "names neither",
            "args": [arg(fill)] + files,
            "stdout": "9997.000000 \n9998.000000 \n9999.000000 \n",
            "stderr": OOM,
            "status": 2,
            "files": {"data": "x\n" * 10001, "one": "x\n"},
        })
    # `n += length($0)` with the heap all but full: the first record's
    # update finds no room for its temporary's text, or, with one array
    # element less before it, every record's sum fits.
    for count, outcome in ((775, {"stdout": "begun \n", "stderr": OOM, "status": 2}),
                           (774, {"stdout": "begun \n2.000000 \n5.000000 \n27.000000 \n"})):
        cases.append(dict({
            "name": "fields: lengths of the record added up, %d array elements before them" % count,
            "args": [arg('BEGIN { for (i = 0; i < %d; i++) a[i] = 1; print "begun" } '
                         '{ n += length($0); print n }' % count), "d"],
            "files": {"d": "ab\nxyz\nlonger record of words\n"},
        }, **outcome))
    return cases


HEAP_HEADER = """\
# Generated by stress_tables.py: edit that script, not this file.
# The data heap grows on demand up to 64 KB; whatever fills it ends the run
# with the message of the record or text that no longer fits, status 2, and
# everything written before it kept.
"""

# ---------------------------------------------------------------- hostile


def nested_parens(depth):
    return "{ x = " + "(" * depth + "1" + ")" * depth + "\n print x }"


def nested_loops(depth):
    # Each loop runs its body until the innermost block has set every
    # counter: continue and break must each reach the innermost loop.
    body = "{ c++\n if (c == 1) continue\n" + "".join(f"n{k} = 1\n" for k in range(depth))
    body += "break\n }\n"
    loops = "".join(f"while (n{k} != 1) " for k in range(depth))
    return "{ " + loops + body + f" print c, n0, n{depth - 1} }}"


def pending_elements(count):
    total = " + ".join(f"(a[{i}]" for i in range(1, count + 1)) + ")" * count
    return ("BEGIN { for (i = 1; i <= 30; i++) a[i] = i } { x = " + total + "\n print x }")


FORMATS = [
    ("%n|%d", "|42"),
    ("%*d|", "42|"),
    ("%-*.*s|", "42.000000|"),
    ("%.*f|", "42.000000|"),
    ("%ld|", "42|"),
    ("%lld %hhd %Lf|", "42 7 9.000000|"),
    ("%5n%x|", "2a|"),
    ("%n%n%s|", "42.000000|"),
    ("%c|", "4|"),
    ("%s %s %s %s|", "42.000000 7.000000 9.000000 |"),
]


def hostile_cases():
    cases = []
    # Binary bytes.
    cases.append({
        "name": "NUL and 0xFF bytes in the program: reported and skipped, a NUL ends a string constant",
        "args": ["-f", "prog", "data"],
        "stdout": ("AWKLEX01E Unknown character/token found '\0'.\n"
                   "AWKLEX01E Unknown character/token found '\xff'.\n"
                   "\xffa \n2.000000 \n"),
        "files": {"prog": "{ print \"\xff\0\" $1 }\0\xff { print 2 }", "data": "a b\n"},
    })
    # Input is read 64 KB at a time: a CR LF pair and a line split between
    # two reads.
    lines = ("x" * 99 + "\n") * 655
    block = lines + "y" * (65535 - len(lines)) + "\r"
    cases.append({
        "name": "a CR LF pair split between two 64 KB reads reads as one newline",
        "args": [arg("{ n++; last = $0 } /^y/ { y = $0 } END { print n, last, length(y) }"), "data"],
        "stdout": "657.000000 last 35.000000 \n",
        "files": {"data": block + "\nlast\n"},
    })
    cases.append({
        "name": "a NUL byte in the data ends a record; a 0xFF byte is an ordinary character",
        "args": [arg("{ print NF, $1, $2, length($0) }"), "data"],
        "stdout": "1.000000 a  1.000000 \n2.000000 b c\xffd 5.000000 \n0.000000   0.000000 \n",
        "files": {"data": "a\0b c\xffd\n\0"},
    })
    cases.append({
        "name": "0xFF bytes as field separator and in patterns; separators in a row count as one",
        "args": ["-f", "prog", "data"],
        "stdout": "2.000000 b \ntwo \n2.000000 y \n",
        "files": {"prog": "BEGIN { FS = \"\xff\" } /\xff\xff/ { print \"two\" } { print NF, $2 }",
                  "data": "a\xffb\nx\xff\xffy\n"},
    })
    # The scanner's buffer grows with a match: no token, nor a run of
    # blanks, is limited by it.
    blanks = " " * 20000
    for how, args in (("a program file", ["-f", "prog", "data"]),
                      ("a program argument", [arg("{ print 1 }" + blanks + "\n"), "data"])):
        cases.append({
            "name": f"a line of 20,000 blanks is skipped like any blanks ({how})",
            "args": args,
            "stdout": "1.000000 \n",
            "files": {"prog": "{ print 1 }" + blanks + "\n", "data": "a\n"},
        })
    for length in (16383, 20000, 70000):
        name = "n" + "7" * (length - 1)
        number = "0" * (length - 1) + "7"
        cases.append({
            "name": f"a number of {length:,} characters",
            "args": ["-f", "prog", "data"],
            "stdout": "8.000000 1.500000 \n",
            "files": {"prog": f"BEGIN {{ print {number} + 1, 1.{'5' + '0' * (length - 3)} }}\n",
                      "data": ""},
        })
        if length < 65536:
            cases.append({
                "name": f"a name of {length:,} characters",
                "args": ["-f", "prog", "data"],
                "stdout": "6.000000 \n",
                "files": {"prog": f"BEGIN {{ {name} = 5; print {name} + 1 }}\n", "data": ""},
            })
    cases.append({
        "name": "a hexadecimal number of 20,000 characters keeps its last 16 bits",
        "args": ["-f", "prog", "data"],
        "stdout": "31.000000 \n",
        "files": {"prog": "BEGIN { print 0x" + "0" * 19996 + "1f }\n", "data": ""},
    })
    cases.append({
        "name": "a name of 70,000 characters does not fit the data heap",
        "args": ["-f", "prog", "data"],
        "stderr": "AWKMEM01E Out of memory\n",
        "status": 2,
        "files": {"prog": "BEGIN { " + "n" * 70000 + " = 5 }\n", "data": ""},
    })
    cases.append({
        "name": "blanks spread over many lines do not overflow the buffer",
        "args": ["-f", "prog", "data"],
        "stdout": "1.000000 \n",
        "files": {"prog": ("   " * 1000 + "\n") * 30 + "{ print 1 }\n", "data": "a\n"},
    })
    # Unterminated literals at the end of the text.
    for what, program, out in (
            ("string", "{ print $1 }\n{ x = \"abc", "a \n"),
            ("string in print", "{ print $1 }\n{ print \"abc", "a \n"),
            ("single-quoted string", "{ print $1 }\n{ x = 'abc", "a \n"),
            ("regular expression", "{ print $1 }\n/ab", "a \n"),
            ("regular expression after ~", "{ print $1 }\n$0 ~ /ab", "a \n"),
            ("comment", "{ print $1 } # a comment", "a \n")):
        cases.append({
            "name": f"an unterminated {what} at the end of the text: the run starts",
            "args": ["-f", "prog", "data"],
            "stdout": out,
            "files": {"prog": program, "data": "a\n"},
        })
    # Deep nesting.
    cases.append({
        "name": "100 nested parentheses fit the parse stack",
        "args": ["-f", "prog", "data"],
        "stdout": "1.000000 \n",
        "files": {"prog": nested_parens(100), "data": "a\n"},
    })
    for depth in (200, 5000):
        cases.append({
            "name": f"{depth} nested parentheses overflow the parse stack: a syntax error",
            "args": ["-f", "prog", "data"],
            "stdout": "Syntax error in token '(' in line 1\n",
            "status": 2,
            "files": {"prog": nested_parens(depth), "data": "a\n"},
        })
    cases.append({
        "name": "200 nested blocks overflow the parse stack: a syntax error",
        "args": ["-f", "prog", "data"],
        "stdout": "Syntax error in token '{' in line 1\n",
        "status": 2,
        "files": {"prog": "{ " + "{ " * 200 + "print 1" + " }" * 200 + " }", "data": "a\n"},
    })
    cases.append({
        "name": "25 nested loops: break and continue reach the innermost one",
        "args": ["-f", "prog", "data"],
        "stdout": "2.000000 1.000000 1.000000 \n",
        "files": {"prog": nested_loops(25), "data": "a\n"},
    })
    cases.append({
        "name": "25 array elements pending in one expression",
        "args": ["-f", "prog", "data"],
        "stdout": "325.000000 \n",
        "files": {"prog": pending_elements(25), "data": "a\n"},
    })
    cases.append({
        "name": "26 array elements pending in one expression are refused",
        "args": ["-f", "prog", "data"],
        "stderr": "AWKYAC23E expression too complex, too many array elements awaiting use\n",
        "status": 2,
        "files": {"prog": pending_elements(26), "data": "a\n"},
    })
    # Print lists at the limit of pending operands: the marker and 49
    # argument temporaries; a format or a target in a temporary of its own
    # takes no entry.
    increments = lambda count: ", ".join(["x++"] * count)
    counted = "".join(f"{i}.000000 " for i in range(49)) + "\n"
    cases.append({
        "name": "print of 49 temporaries redirected to a computed file name",
        "args": [arg('BEGIN { x = 0; print ' + increments(49) + ' > ("o" "ut") }'), "data"],
        "files": {"data": ""},
        "expect_files": {"out": counted},
    })
    cases.append({
        "name": "printf of 49 temporaries with a computed format",
        "args": [arg('BEGIN { x = 0; printf "' + "%d " * 49 + '" "\\n", ' + increments(49)
                     + ' }'), "data"],
        "stdout": "".join(f"{i} " for i in range(49)) + "\n",
        "files": {"data": ""},
    })
    cases.append({
        "name": "print of 50 temporaries is refused",
        "args": [arg('BEGIN { x = 0; print ' + increments(50) + ' > ("o" "ut") }'), "data"],
        "stderr": "AWKYAC10E Too many operands \n",
        "status": 2,
        "files": {"data": ""},
    })
    # Long tokens.
    long_program = (
        'BEGIN { s = "' + "y" * 300 + '"; print length(s), substr(s, 299) }\n'
        "{ " + "v" * 300 + " = 5\n"
        "  print " + "v" * 300 + ', length("' + "z" * 1000 + '")\n'
        "  if ($0 ~ /" + "q" * 400 + "/) print \"no\"\n"
        "  if ($0 ~ /" + "a" * 300 + "/) print \"yes\"\n}\n")
    cases.append({
        "name": "string constants, names and regular expressions longer than 255 characters",
        "args": ["-f", "prog", "data"],
        "stdout": "300.000000 yy \n5.000000 1000.000000 \nyes \n",
        "files": {"prog": long_program, "data": "a" * 300 + "\n"},
    })
    cases.append({
        "name": "a string constant of 20,000 characters",
        "args": ["-f", "prog", "data"],
        "stdout": "20000.000000 \n",
        "files": {"prog": 'BEGIN { s = "' + "y" * 20000 + '"; print length(s) }', "data": ""},
    })
    # Fields and records at their limits.
    cases.append({
        "name": "99 fields are accepted",
        "args": [arg("{ print NF, $99 }"), "data"],
        "stdout": "99.000000 f99 \n",
        "files": {"data": " ".join(f"f{i}" for i in range(1, 100)) + "\n"},
    })
    cases.append({
        "name": "a record of 100 fields ends the run; the records before are printed",
        "args": [arg("{ print NF }"), "data"],
        "stdout": "2.000000 \n",
        "stderr": "AWKRUN99E No. fields exceeds maximum 99\n",
        "status": 2,
        "files": {"data": "a b\n" + " ".join(["x"] * 100) + "\n"},
    })
    cases.append({
        "name": "a record of 2047 characters is accepted",
        "args": [arg("{ print length($0) }"), "data"],
        "stdout": "2047.000000 \n",
        "files": {"data": "r" * 2047 + "\n"},
    })
    cases.append({
        "name": "a record of 2048 characters ends the run; the records before are printed",
        "args": [arg("{ print length($0) }"), "data"],
        "stdout": "1.000000 \n",
        "stderr": "AWKRUN36E File buffer overflow increase MAX_BUFFER\n",
        "status": 2,
        "files": {"data": "a\n" + "r" * 2048 + "\n"},
    })
    cases.append({
        "name": "a record of 2048 characters without a final newline",
        "args": [arg("{ print length($0) }"), "data"],
        "stderr": "AWKRUN36E File buffer overflow increase MAX_BUFFER\n",
        "status": 2,
        "files": {"data": "r" * 2048},
    })
    # Files that cannot be written or read.
    cases.append({
        "name": "print to a file in a missing directory",
        "args": [arg('{ print "before"; print $1 > "nodir/out"; print "never" }'), "data"],
        "stdout": "before \n",
        "stderr": "AWKRUN78E Cannot open output file in 'print' statement 'nodir/out'\n",
        "status": 2,
        "files": {"data": "a\n"},
    })
    cases.append({
        "name": "printf to a directory",
        "args": [arg('{ print "before"; printf "%s", $1 > "sub" }'), "data"],
        "stdout": "before \n",
        "stderr": "AWKRUN79E cannot open output file given in 'printf' statement 'sub'\n",
        "status": 2,
        "files": {"data": "a\n", "sub/keep": ""},
    })
    cases.append({
        "name": "print to a directory",
        "args": [arg('{ print "before"; print > "sub" }'), "data"],
        "stdout": "before \n",
        "stderr": "AWKRUN78E Cannot open output file in 'print' statement 'sub'\n",
        "status": 2,
        "files": {"data": "a\n", "sub/keep": ""},
    })
    cases.append({
        "name": "a directory as the only data file cannot be opened: nothing runs",
        "args": [arg('BEGIN { print "b" } { print } END { print "e", NR }'), "sub"],
        "stderr": "AWKRUN21E cannot open datafile..\n",
        "status": 2,
        "files": {"sub/keep": "x\n"},
    })
    cases.append({
        "name": "a directory after a data file cannot be opened: the files after it and END do not run",
        "args": [arg('{ print } END { print "e", NR, FILENAME }'), "data", "sub", "data"],
        "stdout": "a \n",
        "stderr": "AWKRUN21E cannot open data file\n",
        "status": 2,
        "files": {"data": "a\n", "sub/keep": "x\n"},
    })
    cases.append({
        "name": "a missing data file after a readable one",
        "args": [arg('{ print } END { print "e" }'), "data", "missing"],
        "stdout": "a \n",
        "stderr": "AWKRUN21E cannot open data file\n",
        "status": 2,
        "files": {"data": "a\n"},
    })
    # Formats from the data.
    cases.append({
        "name": "printf formats from the data: %n writes nothing, * and length letters are dropped",
        "args": [arg('{ printf $0, 42, 7, 9; printf "\\\\n" }'), "formats"],
        "stdout": "".join(out + "\n" for _, out in FORMATS),
        "files": {"formats": "".join(fmt + "\n" for fmt, _ in FORMATS)},
    })
    for fmt, out in (("%s%s%n", "42.0000007.000000"), ("ab%%", "ab"), ("%", "")):
        cases.append({
            "name": f"a format {fmt!r} from the data ends without a conversion letter",
            "args": [arg('{ printf "x"; printf $0, 42, 7 }'), "formats"],
            "stdout": "x" + out,
            "stderr": "AWKRUN55E invalid format string\n",
            "status": 2,
            "files": {"formats": fmt + "\n"},
        })
    # gsub and sub with patterns that match the empty text.
    cases.append({
        "name": "gsub and sub with patterns that match the empty text end and insert once per place",
        "args": [arg('{ print gsub(/x*/, "-"), gsub(/^/, "<"), gsub(/$/, ">"), gsub(/b*/, "X"),'
                     ' gsub(/[ab]?/, "+"), gsub(/c*$/, "Z"), sub(/x*/, "Y") }'), "data"],
        "stdout": ("-a-b-c <abc abc XaXXc +++c abZ Yabc \n"
                   "       \n"
                   "- - -a-b <ab   ab X X XaX + + ++   ab Y  ab \n"),
        "files": {"data": "abc\n\n  ab\n"},
    })
    cases.append({
        "name": "gsub with an empty plain-text pattern and on the empty text",
        "args": [arg('{ x = ""; print gsub(x, "-"), gsub("", "-"), gsub(/x*/, "-", "") }'), "data"],
        "stdout": "-a-b-c -a-b-c  \n",
        "files": {"data": "abc\n"},
    })
    cases.append({
        "name": "gsub of an empty match on a long record: every place once, no limit of 511",
        "args": [arg('{ y = gsub(/a*/, "--"); print length(y), substr(y, 1, 7) }'), "data"],
        "stdout": "1800.000000 --x--x- \n",
        "files": {"data": "x" * 600 + "\n"},
    })
    return cases


HOSTILE_HEADER = """\
# Generated by stress_tables.py: edit that script, not this file.
# Programs and data nobody checked: binary bytes, overlong lines and tokens,
# deep nesting, files that cannot be written or read, formats from the data.
# Each run ends with its message and status and keeps the output before it.
"""


def tables():
    return {
        "heap_exhaustion.toml": render(HEAP_HEADER, heap_cases()),
        "hostile_input.toml": render(HOSTILE_HEADER, hostile_cases()),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    options = parser.parse_args()
    status = 0
    for name, text in tables().items():
        path = os.path.join(HERE, name)
        if options.check:
            with open(path, encoding="latin-1") as f:
                if f.read() != text:
                    print(f"{name} is not what stress_tables.py gives", file=sys.stderr)
                    status = 1
        else:
            with open(path, "w", encoding="latin-1", newline="\n") as f:
                f.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main())
