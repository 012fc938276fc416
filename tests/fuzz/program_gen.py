"""Random valid quib programs and the data they run on.

A generated case is a program, its data files (and standard input), and the
command-line arguments. Every program is valid in the dialect and always
ends: each loop runs a bounded number of times, a for-in loop never adds to
the array it walks, and gsub never gets a pattern that matches the empty
text. The program is kept as a tree of statements so that a reducer can
drop parts of it and still print a valid program.

The dialect's traps the generator steers around:
- a NAME followed by "(" is a call, so both sides of a concatenation are
  parenthesised;
- "$i = 1" assigns to i, so a field that is assigned is written "$(i)";
- inside print and printf a bare ">" is the redirection, so comparisons
  there use the other operators;
- while the scanner may read a regular expression (in a pattern, after
  && and ||, in the arguments of sub, gsub and match) a "/" would open one,
  so no division is generated there;
- print's later items, and all call arguments, are single expressions.
"""
import re

VARIABLES = ["x", "y", "z", "s", "t", "n", "i"]
ARRAYS = ["ar", "br"]
COUNTERS = ["NR", "FNR", "NF"]
OUTPUT_FILES = ["o1", "o2"]
STRING_PATTERNS = ['"a"', '"b"', '"."', '"x"', '"0"', '"ab"', '"1"']
DIVISORS = ["2", "3", "7", "10", "(NR + 1)", "4"]
COUNTER_VALUES = ["5", "1", "0", "100", "x", '"a"', '""']
SETTINGS = {"FS": ['","', '" "', '"a"', '":"'], "OFS": ['"-"', '""', '" "', '"::"'],
            "OFMT": ['"%.2f"', '"%g"', '"%e"', '"%5.1f"']}

NUMBER_CONSTANTS = ["0", "1", "2", "3", "5", "9", "10", "99.5", "100", "007", ".5", "2.", "0x1F", "7"]
STRING_CONSTANTS = ['""', '"a"', '"abc"', '"b c"', '"10"', '"9"', '"007"', '"..5"', '"1e3"', '"x"', '"99.5"',
                   '"1.2.3"', '"-3"', '"+.5"', '"0x1A"', '"a,b"', '"ba"', '"5."', '"."', '" 12"']
FIELD_WORDS = ["a", "b", "ba", "abc", "x", "foo", "bar", "[x]", "-", "q.r", "A", "zz"]
FIELD_NUMBERS = ["9", "10", "99.5", "100", "007", "1e3", "..5", "5.", ".5", "0", "-3", "+4", "42", "0x1A",
                 "1.2.3", "7", "2", "12", "...1", "3.25", "65536", "70000", "-0", "+.", "1e5", "0x10",
                 "12345678", "00000042", "-1234567", "1234567.", ".0000001"]
SEPARATOR_CHOICES = [",", ":", ";", "|", ".", "x", "a", ",;", "0"]


class Node:
    """A statement or an item: text before, children, text after.

    A leaf has no children; a compound statement (if, while, for, block)
    has them between its head and its tail. Only children may be dropped.
    """

    def __init__(self, head, children=None, tail="", fixed=False):
        self.head = head
        self.children = children
        self.tail = tail
        self.fixed = fixed  # a reducer must keep it (a loop's own counter step)

    def render(self, keep=None):
        if self.children is None:
            return self.head
        inner = [c.render(keep) for c in self.children if keep is None or c.fixed or keep(c)]
        body = " ".join(t for t in inner if t)
        if not body and self.tail.endswith("}"):
            # A block needs a statement.
            body = "x = x;"
        return f"{self.head}{body}{self.tail}"

    def walk(self):
        yield self
        for child in self.children or []:
            yield from child.walk()


class Context:
    """Where an expression or a statement is generated."""

    def __init__(self, section):
        self.section = section  # "BEGIN", "main", "END"
        self.loop_depth = 0
        self.nesting = 0
        self.walked = set()  # arrays walked by an enclosing for-in
        self.walk_key = {}  # the key variable of each of them


class ProgramGenerator:
    def __init__(self, rng):
        self.rng = rng
        self.loop_serial = 0
        self.sticky = False  # the scanner may read a regular expression until the item ends
        self.in_print = False  # a bare ">" would be the redirection

    # ---------------------------------------------------------------- pieces

    def division_allowed(self, no_div):
        return not no_div and not self.sticky

    def chance(self, p):
        return self.rng.random() < p

    def pick(self, items):
        return self.rng.choice(items)

    def regex(self, may_be_empty=False):
        """A regular-expression body of the dialect, never empty-matching
        unless asked."""
        atoms = ["a", "b", "x", "o", "1", "0", "5", ".", "[a-c]", "[^0-9]", "[0-9]", "\\.", "[.]", "z", "ba", "7"]
        parts = []
        for _ in range(self.rng.randint(1, 3)):
            atom = self.pick(atoms)
            op = self.pick(["", "", "", "*", "+", "?"])
            if len(atom) > 1 and not atom.startswith("[") and not atom.startswith("\\") and op:
                atom = atom[0]
            parts.append((atom, op))
        if not may_be_empty and all(op in ("*", "?") for _, op in parts):
            parts[0] = (parts[0][0], "+")
        body = "".join(a + o for a, o in parts)
        if self.chance(0.2):
            body = "^" + body
        if self.chance(0.15):
            body = body + "$"
        return body

    def string_constant(self):
        return self.pick(STRING_CONSTANTS)

    def number_constant(self):
        return self.pick(NUMBER_CONSTANTS)

    def variable(self, ctx):
        return self.pick(VARIABLES)

    def field_ref(self, ctx, no_div):
        r = self.rng.random()
        if r < 0.45:
            return "$" + str(self.rng.randint(1, 4))
        if r < 0.6:
            return "$0"
        if r < 0.75:
            return "$NF"
        if r < 0.85:
            return "$i"
        return "$(" + self.expression(ctx, 1, no_div) + ")"

    def field_target(self, ctx, no_div):
        r = self.rng.random()
        if r < 0.5:
            return "$" + str(self.rng.randint(1, 4))
        if r < 0.65:
            return "$0"
        if r < 0.8:
            return "$(NF)"
        if r < 0.9:
            return "$(i)"
        return "$(" + self.expression(ctx, 1, no_div) + ")"

    def subscript(self, ctx, depth, no_div):
        if self.chance(0.15):
            return self.expression(ctx, depth, no_div) + ", " + self.expression(ctx, depth, no_div)
        if self.chance(0.4):
            return self.pick(["1", "2", "NR", "$1", "i", '"k"', "x", "NF", "0"])
        return self.expression(ctx, depth, no_div)

    def array_ref(self, ctx, depth, no_div):
        candidates = [a for a in ARRAYS if a not in ctx.walked]
        walked = [a for a in ARRAYS if a in ctx.walked]
        if walked and (not candidates or self.chance(0.5)):
            array = self.pick(walked)
            return f"{array}[{ctx.walk_key[array]}]"
        array = self.pick(candidates)
        return f"{array}[{self.subscript(ctx, depth, no_div)}]"

    def lvalue(self, ctx, depth, no_div):
        r = self.rng.random()
        if r < 0.45:
            return self.variable(ctx)
        if r < 0.75:
            return self.field_target(ctx, no_div)
        if r < 0.9 and [a for a in ARRAYS if a not in ctx.walked]:
            array = self.pick([a for a in ARRAYS if a not in ctx.walked])
            return f"{array}[{self.subscript(ctx, depth, no_div)}]"
        return self.pick(["NF", "$0", "OFS", "x"])

    # ----------------------------------------------------------- expressions

    def call(self, ctx, depth, no_div):
        d = depth + 1
        e = lambda: self.expression(ctx, d, no_div)
        # The first argument of sub, gsub and match is read where a regular
        # expression may begin, up to the first literal.
        name = self.pick(["length", "length", "substr", "substr", "index", "split", "sub", "gsub", "match",
                          "int", "getline", "getline", "length0"])
        if name == "length0":
            return "length()"
        if name == "getline":
            return "getline()"
        if name == "length":
            return f"length({e()})"
        # Their first argument is often a field, read where it lies.
        first = lambda: "$" + str(self.rng.randint(0, 3)) if self.chance(0.3) else e()
        if name == "substr":
            if self.chance(0.5):
                return f"substr({first()}, {self.pick(['0', '1', '2', '3', 'i', 'NF', e()])})"
            return f"substr({first()}, {self.pick(['1', '2', '0', 'x'])}, {self.pick(['0', '1', '2', '3', 'NF', e()])})"
        if name == "index":
            return f"index({first()}, {self.pick([self.string_constant(), e()])})"
        if name == "int":
            return f"int({e()})"
        if name == "split":
            # An array being walked may be split too: the walk goes on over
            # the elements it started with, which the split no longer adds to.
            sep = "" if self.chance(0.5) else ", " + self.pick(['","', '" "', '":"', '"a"', '""', "FS"])
            return f"split({first()}, {self.pick(ARRAYS)}{sep})"
        if name in ("sub", "gsub"):
            if self.chance(0.75):
                pattern = "/" + self.regex(may_be_empty=(name == "sub")) + "/"
                target_no_div = no_div
            else:
                # A text as the pattern leaves the scanner ready for a
                # regular expression until the end of the item.
                pattern = self.pick(STRING_PATTERNS)
                self.sticky = True
                target_no_div = True
            repl = self.pick(['"X"', '""', '"&"', '"yy"', '"\\\\"', "$1", '"[&]"'])
            if self.chance(0.35):
                return f"{name}({pattern}, {repl})"
            target = self.expression(ctx, d, target_no_div)
            return f"{name}({pattern}, {repl}, {target})"
        # match: the scanner is ready for a regular expression from its first
        # argument on, so that argument reads none (and divides nothing).
        text = self.pick(["$1", "$2", "$3", "$0", "$NF", "$i", "x", "s", "NR", "ar[1]", "substr($0, 2)",
                          self.string_constant(), self.variable(ctx)])
        if self.chance(0.8):
            return f"match({text}, /{self.regex(may_be_empty=True)}/)"
        self.sticky = True
        return f"match({text}, {self.pick(STRING_PATTERNS)})"

    def primary(self, ctx, depth, no_div):
        r = self.rng.random()
        if r < 0.12:
            return self.number_constant()
        if r < 0.22:
            return self.string_constant()
        if r < 0.36:
            return self.variable(ctx)
        if r < 0.56:
            return self.field_ref(ctx, no_div)
        if r < 0.64:
            return self.pick(["NR", "NF", "FNR", "RLENGTH", "FS", "OFS", "FILENAME", "i"])
        if r < 0.71:
            return self.array_ref(ctx, depth, no_div)
        if r < 0.88:
            return self.call(ctx, depth, no_div)
        if r < 0.94:
            v = self.variable(ctx) if self.chance(0.7) else self.pick(["NF", "NR"])
            return self.pick([f"{v}++", f"++{v}", f"{v}--", f"--{v}"])
        target = self.lvalue(ctx, depth + 1, no_div)
        op = self.pick(["=", "=", "+=", "-=", "*=", "%=", "&=", "|=", "^=", "/="])
        if op in ("/=", "%="):
            return f"({target} {op} {self.pick(DIVISORS)})"
        return f"({target} {op} {self.expression(ctx, depth + 1, no_div)})"

    def expression(self, ctx, depth, no_div):
        if depth >= 3 or self.chance(0.35 + 0.15 * depth):
            return self.primary(ctx, depth, no_div)
        d = depth + 1
        r = self.rng.random()
        if r < 0.25:
            left = self.expression(ctx, d, no_div)
            right = self.expression(ctx, d, no_div)
            return f"(({left}) ({right}))"
        if r < 0.45:
            left = self.expression(ctx, d, no_div)
            ops = ["+", "-", "*", "%", "&", "|", "^"] + (["/"] if self.division_allowed(no_div) else [])
            op = self.pick(ops)
            if op in ("/", "%") and self.chance(0.9):
                # Mostly a divisor that cannot be 0: a division by zero ends the run.
                return f"({left} {op} {self.pick(DIVISORS)})"
            return f"({left} {op} {self.expression(ctx, d, no_div)})"
        if r < 0.7:
            # Inside print and printf a bare ">" is the redirection. (The
            # operands are not swapped instead: the text must keep the
            # order in which it was made, see division_allowed.)
            op = self.pick(["==", "!=", "<", "<=", ">=", "==", "=="] + ([] if self.in_print else [">"]))
            left = self.expression(ctx, d, no_div)
            right = self.expression(ctx, d, no_div)
            return f"({left} {op} {right})"
        if r < 0.85:
            op = self.pick(["~", "!~"])
            return f"({self.expression(ctx, d, no_div)} {op} /{self.regex(may_be_empty=True)}/)"
        if r < 0.95:
            op = self.pick(["&&", "||"])
            left = self.expression(ctx, d, no_div)
            right = self.expression(ctx, d, True)
            return f"({left} {op} {right})"
        return f"!({self.expression(ctx, d, no_div)})"

    # ------------------------------------------------------------ statements

    def output_target(self):
        r = self.rng.random()
        if r < 0.45:
            return ""
        if r < 0.9:
            return f' > "{self.pick(OUTPUT_FILES)}"'
        return ' > ("o" (NR % 2))'

    def print_statement(self, ctx):
        r = self.rng.random()
        if r < 0.12:
            items = ""
        else:
            self.in_print = True
            parts = [self.expression(ctx, 1, False) for _ in range(self.rng.randint(1, 4))]
            self.in_print = False
            items = " " + ", ".join(parts)
        return Node(f"print{items}{self.output_target()};")

    def printf_statement(self, ctx):
        directives = ["%d", "%s", "%c", "%x", "%5.2f", "%-4s", "%e", "%g", "%i", "%o", "%u", "%X", "%3d", "%.1s",
                      "%f", "%5s"]
        texts = ["", " ", "[", "]", "=", "\\t", ",", "ab"]
        chosen = [self.pick(directives) for _ in range(self.rng.randint(0, 3))]
        fmt = "".join(self.pick(texts) + d for d in chosen) + self.pick(texts) + "\\n"
        self.in_print = True
        args = [self.expression(ctx, 1, False) for _ in chosen]
        if self.chance(0.2):
            args.append(self.expression(ctx, 1, False))
        self.in_print = False
        arg_text = "".join(", " + a for a in args)
        return Node(f'printf "{fmt}"{arg_text}{self.output_target()};')

    def block(self, ctx, count=None):
        if count is None:
            count = self.rng.randint(1, 3)
        return [self.statement(ctx) for _ in range(count)]

    def loop_body(self, ctx, first=None):
        ctx.loop_depth += 1
        ctx.nesting += 1
        body = ([first] if first else []) + self.block(ctx)
        ctx.nesting -= 1
        ctx.loop_depth -= 1
        return body

    def split_walk(self, ctx):
        """An array split anew (from the record, a field or a text of
        another shape, so with more or fewer elements than the last time)
        and walked at once."""
        array = self.pick(ARRAYS)
        source = self.pick(["$0", "$0", "$1", "$2", "$NF", "($0 \" \" $0)", self.string_constant(),
                            self.expression(ctx, 2, False)])
        sep = self.pick(["", "", ', " "', ', ","', ', "a"', ', "."', ', ""'])
        self.loop_serial += 1
        key = f"k{self.loop_serial}"
        ctx.walked.add(array)
        saved = dict(ctx.walk_key)
        ctx.walk_key = dict(saved, **{array: key})
        body = [Node(f"print {key}, {array}[{key}];")] + self.loop_body(ctx)
        ctx.walked.discard(array)
        ctx.walk_key = saved
        return Node(f"{self.variable(ctx)} = split({source}, {array}{sep}); for ({key} in {array}) {{ ",
                    body, " }")

    def statement(self, ctx):
        if not ctx.walked and ctx.nesting < 2 and self.chance(0.04):
            return self.split_walk(ctx)
        r = self.rng.random()
        deep = ctx.nesting >= 2
        if r < 0.22:
            return self.print_statement(ctx)
        if r < 0.32:
            return self.printf_statement(ctx)
        if r < 0.5:
            target = self.lvalue(ctx, 1, False)
            if self.chance(0.1):
                # An append: the target is the left operand, or both.
                tail = target if self.chance(0.2) else self.expression(ctx, 1, False)
                return Node(f"{target} = ({target}) ({tail});")
            op = self.pick(["=", "=", "=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="])
            if op in ("/=", "%=") and self.chance(0.9):
                return Node(f"{target} {op} {self.pick(DIVISORS)};")
            if op in ("+=", "-=") and self.chance(0.3):
                # A length of a field or the record, or of a variable, added
                # or taken away.
                measured = self.field_ref(ctx, False) if self.chance(0.7) else self.variable(ctx)
                return Node(f"{target} {op} length({measured});")
            return Node(f"{target} {op} {self.expression(ctx, 1, False)};")
        if r < 0.56:
            return Node(self.pick([f"{self.variable(ctx)}++;", f"++{self.variable(ctx)};",
                                   f"{self.pick(ARRAYS)}[$1]++;" if not ctx.walked else "n++;"]))
        if r < 0.62:
            return Node(f"{self.call(ctx, 1, False)};")
        if r < 0.66 and ctx.section == "main":
            if self.chance(0.6):
                return Node(f"{self.pick(COUNTERS)} = {self.pick(COUNTER_VALUES)};")
            setting = self.pick(sorted(SETTINGS))
            return Node(f"{setting} = {self.pick(SETTINGS[setting])};")
        if r < 0.7 and ctx.loop_depth > 0:
            return Node(self.pick(["break;", "continue;"]))
        if r < 0.72 and ctx.section == "main":
            return Node(self.pick(["next;", "exit;"]) if self.chance(0.8) else "exit;")
        if deep or r < 0.78:
            return Node(f"{self.variable(ctx)} = {self.expression(ctx, 1, False)};")
        if r < 0.86:
            ctx.nesting += 1
            cond = self.condition(ctx)
            then = self.block(ctx)
            if self.chance(0.4):
                other = self.block(ctx)
                ctx.nesting -= 1
                return Node(f"if ({cond}) ", [Node("{ ", then, " }", fixed=True),
                                              Node(" else { ", other, " }", fixed=True)])
            ctx.nesting -= 1
            return Node(f"if ({cond}) {{ ", then, " }")
        if r < 0.91:
            # The counter is stepped first, so a continue cannot skip it.
            self.loop_serial += 1
            w = f"w{self.loop_serial}"
            limit = self.rng.randint(0, 4)
            step = Node(f"{w}++;", fixed=True)
            if self.chance(0.25) and ctx.section != "END":
                return Node(f"{w} = 0; while (getline() && ({w} < {limit})) {{ ", self.loop_body(ctx, step), " }")
            return Node(f"{w} = 0; while ({w} < {limit}) {{ ", self.loop_body(ctx, step), " }")
        if r < 0.96:
            self.loop_serial += 1
            f = f"f{self.loop_serial}"
            limit = self.rng.randint(0, 4)
            return Node(f"for ({f} = 0; {f} < {limit}; {f}++) {{ ", self.loop_body(ctx), " }")
        array = self.pick(ARRAYS)
        if ctx.walked:
            # All for-in loops share one iterator: an inner loop left by break
            # leaves it where the outer loop may walk on for ever.
            return Node(f"{self.variable(ctx)}++;")
        self.loop_serial += 1
        key = f"k{self.loop_serial}"
        ctx.walked.add(array)
        saved = dict(ctx.walk_key)
        ctx.walk_key = dict(saved, **{array: key})
        body = self.loop_body(ctx)
        ctx.walked.discard(array)
        ctx.walk_key = saved
        # The array gets an element first: a name that never became an
        # array ends the run (AWKARR01E).
        return Node(f"{array}[\"w\"] = NR; for ({key} in {array}) {{ ", body, " }")

    def condition(self, ctx):
        if self.chance(0.15):
            return f"{self.expression(ctx, 1, False)} in {self.pick(ARRAYS)}"
        return self.expression(ctx, 1, False)

    # ----------------------------------------------------------------- items

    def pattern(self, ctx):
        r = self.rng.random()
        if r < 0.35:
            return ""
        if r < 0.5:
            return f"/{self.regex()}/ "
        if r < 0.65:
            return f"NR == {self.rng.randint(1, 4)} "
        if r < 0.75:
            first = self.pick([f"NR == {self.rng.randint(1, 3)}", f"/{self.regex()}/", "$1 ~ /a/",
                               f"/^{self.pick(['a', 'b', 'x', '1', '.', ' '])}/"])
            if self.chance(0.2):
                first = self.pick([f"!({first})", f"{first} || NR == {self.rng.randint(4, 6)}"])
            # After the comma a slash is a division: the end is no literal.
            last = self.pick([f"NR == {self.rng.randint(2, 5)}", "NF == 0", "$2 ~ /b/",
                              f"$0 ~ /^{self.pick(['a', 'b', 'x', '1', '[ab]', 'a*', '$'])}/",
                              f"$0 ~ /{self.regex()}/"])
            return f"{first}, {last} "
        return self.expression(ctx, 1, True) + " "

    def item(self, section):
        self.sticky = False
        ctx = Context(section)
        if section == "BEGIN":
            head = "BEGIN { "
        elif section == "END":
            head = "END { "
        else:
            head = self.pattern(ctx) + "{ "
        return Node(head, self.block(ctx, self.rng.randint(1, 4)), " }")

    def program(self):
        items = []
        if self.chance(0.35):
            items.append(self.item("BEGIN"))
        for _ in range(self.rng.randint(1, 3)):
            items.append(self.item("main"))
        if self.chance(0.35):
            items.append(self.item("END"))
        return Node("", items, "")


# ------------------------------------------------------------------ data


def field_text(rng):
    r = rng.random()
    if r < 0.45:
        return rng.choice(FIELD_NUMBERS)
    if r < 0.85:
        return rng.choice(FIELD_WORDS)
    if r < 0.95:
        return "".join(rng.choice("abx.5;:,") for _ in range(rng.randint(1, 6)))
    return rng.choice("xy7") * rng.randint(20, 300)


def record(rng, separators, many_fields=False, long_field=False):
    count = rng.randint(40, 99) if many_fields else rng.choice([0, 1, 1, 2, 3, 3, 4, 5, 6])
    fields = [field_text(rng) for _ in range(count)]
    if long_field and fields:
        fields[rng.randrange(len(fields))] = rng.choice("ab") * rng.randint(200, 1600)
    out = ""
    if fields and rng.random() < 0.2:
        out += rng.choice(separators)
    for n, f in enumerate(fields):
        if n:
            out += rng.choice(separators) * rng.choice([1, 1, 1, 2])
        out += f
    if fields and rng.random() < 0.15:
        out += rng.choice(separators)
    return out[:2047]


def data_text(rng, separators, lines, many_fields=False, long_field=False):
    records = []
    for _ in range(lines):
        if rng.random() < 0.1:
            records.append("")
        else:
            records.append(record(rng, separators, many_fields and rng.random() < 0.5,
                                  long_field and rng.random() < 0.5))
    text = "\n".join(records)
    if records and rng.random() < 0.9:
        text += "\n"
    return text


def heap_filler(rng):
    """A statement that fills the data heap near its end: many elements of
    one array, each with a text of some length."""
    count = rng.randint(150, 1300)
    value = rng.choice(['"' + "x" * rng.randint(1, 40) + '"', "$(1 1) $NF", "$0", "NR", "i \"x\"", "$1",
                        "substr($0, 2)", "substr($NF, 1, 30)", "index($0, \"x\") substr($1, 2)"])
    return Node(f"for (hf = 0; hf < {count}; hf++) h[hf] = {value};")


def counter_program(gen, rng, records):
    """NR, FNR or NF assigned late in a long input, then read as texts."""
    counter = rng.choice(["NR", "FNR", "NR", "NF"])
    at = records - rng.randint(0, 8)
    value = rng.choice(["5", "1", "0", "42", "x", "\"a\"", "7.5"])
    uses = rng.choice([
        "x = {c}; print length(x)",
        "x = {c}; y = x \"a\"; print length(x), y",
        "print {c}, length({c})",
        "s = s {c}; print length(s)",
        "ar[{c}] = {c}; print ar[{c}] \"!\"",
        "printf \"%s|%d\\n\", {c}, {c}",
    ]).format(c=counter)
    later = rng.choice([f"NR > {at}", f"NR == {at + 1}", f"NR >= {at - 1}"])
    items = [Node(f"NR == {at} {{ ", [Node(f"{counter} = {value};")], " }"),
             Node(f"{later} {{ ", [Node(uses + ";")], " }")]
    if rng.random() < 0.5:
        items.append(gen.item("main"))
    return Node("", items, "")


# Field texts for the kept-number programs: numbers that scan, and texts
# that look numeric (sign, digits and periods) but do not scan, which keep
# the number their field had before.
KEPT_SCANNED = ["7", "8", "12", "3.25", "-3", "0", "42", "007", ".5", "5.", "123456789", "1.2.3", "1e3"]
KEPT_UNSCANNED = ["..5", "...1", "-..5", "+..2", "..75", "-...9"]


def kept_record(rng, separator):
    words = []
    for _ in range(rng.randint(1, 4)):
        r = rng.random()
        words.append(rng.choice(KEPT_UNSCANNED) if r < 0.35 else
                     rng.choice(KEPT_SCANNED) if r < 0.85 else rng.choice(["a", "x", "b c"]))
    return separator.join(words)


def kept_number_program(gen, rng):
    """A field printed on some records only, read as a text alone (or not at
    all) on the others: a printed text that does not scan shows the number
    its field kept from the records in between."""
    # A computed field number may name any field, each of which keeps its
    # number through the records that skip it.
    field = rng.choice(["$1", "$1", "$2", "$3", "$0", "$NF", "$(NF - 1)", "$(NR % 3 + 1)"])
    regex = gen.regex()
    items = []
    before = rng.choice(["", "", f"{{ n = n + length({field}) }}", f"{field} ~ /{regex}/ {{ m++ }}",
                         f"{{ x = x {field} }}", f"{{ if (index({field}, \"5\")) c++ }}",
                         f"{{ (match({field}, /{regex}/)) }}", f"/{regex}/ {{ y = {field} }}"])
    if before:
        items.append(Node(before))
    k = rng.randint(1, 6)
    pattern = rng.choice([f"NR == {k} ", f"NR > {k} ", f"NR >= {k} ", "NR % 2 == 0 ", "NR % 3 == 1 ",
                          f"{field} ~ /\\.\\./ ", f"/{regex}/ ", f"length({field}) > 2 ", f"FNR == {k} ",
                          f"NR == {k}, NR == {k + 2} "])
    extra = rng.choice(["", "", ", NR", f", length({field})", ", n", ", getline()", ", m"])
    target = rng.choice(["", "", "", ' > "o1"'])
    statement = rng.choice([f"print {field}{extra}{target};", f"print {field}{extra}{target}; next;",
                            f"{{ print {field}{extra}{target}; }}"])
    items.append(Node(pattern + "{ ", [Node(statement)], " }"))
    if rng.random() < 0.15:
        items.append(gen.item("main"))
    if rng.random() < 0.2:
        items.append(Node("END { ", [Node(f"print {field};")], " }"))
    return Node("", items, "")


class Case:
    """One generated run: program, files, standard input, arguments."""

    def __init__(self, program, files, stdin, options, data_names, program_in_file):
        self.program = program  # a Node
        self.files = files  # {name: text}
        self.stdin = stdin
        self.options = options  # -F and -w arguments
        self.data_names = data_names
        self.program_in_file = program_in_file

    def program_text(self, keep=None):
        return self.program.render(keep)

    def args(self, keep=None):
        if self.program_in_file:
            return self.options + ["-f", "prog.awk"] + self.data_names
        return self.options + ["'" + self.program_text(keep) + "'"] + self.data_names

    def input_files(self, keep=None):
        files = dict(self.files)
        if self.program_in_file:
            files["prog.awk"] = self.program_text(keep)
        return files


PROFILES = {"general": 50, "simple": 25, "heap": 12, "counters": 8, "kept": 5}
# What --avoid can keep out of the programs, to look past a known fault.
AVOIDABLE = {
    "getline": re.compile(r"getline"),
    "counters": re.compile(r"\b(NR|FNR|NF)\s*([-+*/%&|^]?=(?!=)|\+\+|--)|(\+\+|--)(NR|FNR|NF)\b"),
    "heap": re.compile(r"\bh\[hf\]"),
}


def make_case(rng, avoid=(), profile=None):
    """A case, drawn again until it has none of the features in `avoid`;
    with `profile` (one of PROFILES), every case is of that kind."""
    for _ in range(200):
        case = draw_case(rng, avoid, profile)
        text = case.program_text()
        if not any(AVOIDABLE[a].search(text) for a in avoid):
            return case
    return case


def draw_case(rng, avoid, forced_profile=None):
    weights = {p: w for p, w in PROFILES.items() if p not in avoid}
    profile = rng.choices(list(weights), weights=list(weights.values()))[0]
    if forced_profile:
        profile = forced_profile
    gen = ProgramGenerator(rng)
    options = []
    separators = [" ", " ", "\t"]
    if rng.random() < 0.3:
        sep = rng.choice(SEPARATOR_CHOICES)
        options.append("-F" + sep)
        separators = list(sep) + [sep[0]]
    if rng.random() < 0.35:
        options.append("-w" + str(rng.choice([1, 2, 64, 100, 1000, 4096, 30720, 65512])))

    if profile == "counters":
        lines = rng.randint(10000, 10040)
        words = ["x", "7", "a b", "1 2 3 4 5 6 7 8 9 10 11"]
        data = "".join(rng.choice(words) + "\n" for _ in range(lines))
        program = counter_program(gen, rng, lines)
        return Case(program, {"d1": data}, "", options, ["d1"], False)

    if profile == "kept":
        separator = rng.choice([" ", "\t", "  "])
        if options and options[0].startswith("-F"):
            separator = options[0][2]
        records = [kept_record(rng, separator) for _ in range(rng.randint(2, 12))]
        program = kept_number_program(gen, rng)
        names = ["d1"]
        files = {"d1": "\n".join(records) + "\n"}
        if rng.random() < 0.25:
            files["d2"] = "".join(kept_record(rng, separator) + "\n" for _ in range(rng.randint(1, 3)))
            names.append("d2")
        return Case(program, files, "", options, names, rng.random() < 0.1)

    if profile == "simple":
        program = simple_program(gen, rng)
    else:
        program = gen.program()
    if profile == "heap":
        heap_item = rng.choice(["BEGIN", "main"])
        filler = heap_filler(rng)
        if heap_item == "BEGIN":
            program.children.insert(0, Node("BEGIN { ", [filler], " }"))
        else:
            main = [c for c in program.children if not c.head.startswith(("BEGIN", "END"))][0]
            main.children.insert(0, filler)
    lines = rng.choice([0, 1, 2, 2, 3, 3, 4, 5, 6, 8, 12, 20])
    many = profile == "heap" or rng.random() < 0.1
    long_field = profile == "heap" or rng.random() < 0.1
    files = {"d1": data_text(rng, separators, lines, many, long_field)}
    names = ["d1"]
    stdin = ""
    if rng.random() < 0.2:
        files["d2"] = data_text(rng, separators, rng.randint(0, 4), many, long_field)
        names.append("d2")
    if rng.random() < 0.08:
        stdin = data_text(rng, separators, rng.randint(0, 3))
        names.insert(rng.randint(0, len(names)), "-")
    return Case(program, files, stdin, options, names, rng.random() < 0.1)


# The arguments after a field handed to substr or index: constants and
# variables, numeric or not, in range or not, and now and then another
# field or a computed one.
SUBSTR_STARTS = ["0", "1", "2", "3", "2.7", "65538", "i", "NF", "x", '"a"', '""', "n", "$2", "i + 1"]
SUBSTR_COUNTS = ["0", "1", "3", "40", "1.9", "65537", "n", "NF", "x", '"b"', "$1", "n * 2"]
INDEX_NEEDLES = ['"a"', '"5"', '""', '" "', '"ar"', '"xxxxxxxxxxxxxxxxxxxxxxxx"', "x", "t", "$1", "NR"]


def field_call(rng, field):
    """substr or index of a field or the record."""
    if rng.random() < 0.35:
        return f"index({field}, {rng.choice(INDEX_NEEDLES)})"
    if rng.random() < 0.4:
        return f"substr({field}, {rng.choice(SUBSTR_STARTS)})"
    return f"substr({field}, {rng.choice(SUBSTR_STARTS)}, {rng.choice(SUBSTR_COUNTS)})"


def simple_program(gen, rng):
    """Short programs of the shapes that fast paths are made for: one or two
    items, a field or two, a print."""
    gen.in_print = True  # the calls made here go into print statements
    field = rng.choice(["$1", "$2", "$3", "$0", "$NF", "$i"])
    other = rng.choice(["$1", "$2", "$3", "$0", "$NF"])
    call = field_call(rng, rng.choice([field, other, "$0"]))
    regex = gen.regex()
    bound = rng.choice(["0", "1", "2", "3", "5", "2.5", '""', '"3"', "n"])  # a length's
    pattern = rng.choice(["", "", f"NR == {rng.randint(1, 4)} ", f"/{regex}/ ", f"{other} ~ /{regex}/ ",
                          f"length({other}) > {rng.randint(0, 3)} ", f"{other} == {rng.choice(NUMBER_CONSTANTS)} ",
                          f"length({other}) {rng.choice(['==', '!=', '<', '<=', '>=', '>'])} {bound} ",
                          f"NR > {rng.randint(1, 3)} ", f"({other} ~ /{regex}/) "])
    printed = rng.choice([field, f"{field}, {other}", f"{other}, $2, {field}", f"{field}, length({field})",
                          f"{field} {other}",
                          f"({field} + 1)", f"{field}, getline()", f"{field}, NR", f"({field}) (getline())",
                          f"({field} + getline())", f"{field}, {gen.call(Context('main'), 2, True)}",
                          call, f"{call}, {field}", f"({call} + 1)", f"{field}, {call}"])
    statement = rng.choice([f"print {printed};", f"printf \"%s|%s\\n\", {field}, {other};",
                            f"{other} = getline(); print {printed};", f"x = x {field}; print x;",
                            f"s += {field}; print s;", f"if ({field} == getline()) print \"eq\", {field}; "
                            f"else print \"ne\", {field};", f"$0 = getline(); print {printed};",
                            f"print {printed} > \"o1\";", f"n = length({field}); print {printed};",
                            f"n += length({field}); print n, {printed};", f"n -= length({other}); print n;",
                            f"x = x {field}; if (length(x) > {rng.randint(0, 9)}) x = \"\"; print x, length(x);",
                            f"if (length({field}) {rng.choice(['==', '!=', '<', '>='])} {rng.randint(0, 4)}) "
                            f"print {printed};",
                            f"({gen.call(Context('main'), 2, True)}); print {printed};",
                            f"y = {call}; print y, {printed};", f"y = {call}; {other} = \"q r\"; print y, {printed};",
                            f"y = {call}; getline(); print y, {printed};", f"y = {call}; NF = 1; print y, {printed};"])
    items = [Node(pattern + "{ ", [Node(statement)], " }")]
    if rng.random() < 0.5:
        first = rng.choice([f"({other} ~ /{gen.regex()}/)", f"length({other})", f"x = {other}", "n++",
                            f"if (length({field}) > 3) print {field};", f"i = {call}", f"x = {call}",
                            f"n = {rng.choice(SUBSTR_COUNTS[:7])}"])
        if not first.endswith(";"):
            first += ";"
        items[0].children.insert(0, Node(first))
    gen.in_print = False
    if rng.random() < 0.3:
        items.append(gen.item("main"))
    if rng.random() < 0.2:
        items.append(Node("END { ", [Node(f"print {field}, NR;")], " }"))
    return Node("", items, "")
