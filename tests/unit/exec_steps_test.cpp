// Planned steps against the plain dispatch. Each program is built and run
// twice, in child processes that start from the same fresh state: once with
// its lists planned (so `v op= x` runs as one step and alias-free operands
// skip the alias test) and once without. The two runs must leave the same
// heap, byte for byte (texts, marks, block sizes and the free lists, which
// decide when the heap runs out), the same texts and numbers, and end with
// the same status and messages.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exec/eval_stack.h"
#include "exec/jumps.h"
#include "exec_fixture.h"
#include "plan/field_use.h"
#include "plan/steps.h"
#include "records/fields.h"
#include "records/record_reader.h"
#include "regex/regex.h"
#include "runtime/fast_paths.h"

using namespace quib;
using namespace quib::exec_test;

namespace {

class Steps : public ExecTest {};

struct Outcome {
  int status = -1;
  std::string heap;    // every byte of the heap after the last run
  std::string values;  // texts and numbers of the watched VALUEs
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What one program does: `build` emits it and names the VALUEs to watch,
// `before_run` sets the inputs of run n (0, 1, ...) of `runs`.
struct Program {
  std::function<std::vector<Value*>()> build;
  std::function<void(int)> before_run = [](int) {};
  int runs = 1;
  // The field analysis run on the list, as before BEGIN, planned or not.
  bool analyse_fields = false;
};

Outcome run_in_child(const Program& program, bool planned) {
  const std::string base =
      ::testing::TempDir() + "quib_steps_" + std::to_string(::getpid()) + (planned ? "_p" : "_u");
  const std::string out = base + ".out", err = base + ".err";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen(err.c_str(), "w", stderr);
    const std::vector<Value*> watched = program.build();
    if (program.analyse_fields) {
      const Instruction* lists[] = {main_head};
      find_observed_fields(lists, 1);
    }
    if (planned) {
      const Instruction* lists[] = {main_head};
      plan_steps(lists, 1);
    }
    for (int n = 0; n < program.runs; ++n) {
      program.before_run(n);
      run_main();
    }
    // The heap first: reading a due number text writes it.
    std::ofstream o(out, std::ios::binary);
    o << heap_size() << '\n';
    o.write(reinterpret_cast<const char*>(heap_base), heap_size());
    for (const Value* v : watched) {
      uint32_t bits;
      std::memcpy(&bits, &v->number, sizeof bits);
      o << (v->text ? text_of(v) : "<none>") << ' ' << bits << '\n';
    }
    o.close();
    std::fflush(nullptr);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Outcome result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream dump(slurp(out));
  size_t size = 0;
  if (dump >> size && dump.get() == '\n') {
    result.heap.resize(size);
    dump.read(result.heap.data(), static_cast<std::streamsize>(size));
    result.values.assign(std::istreambuf_iterator<char>(dump), {});
  }
  result.err = slurp(err);
  ::unlink(out.c_str());
  ::unlink(err.c_str());
  return result;
}

// Runs both ways and compares; returns the planned run's outcome.
Outcome expect_same_as_plain(const Program& program, const std::string& what) {
  const Outcome plain = run_in_child(program, false);
  const Outcome planned = run_in_child(program, true);
  EXPECT_EQ(planned.status, plain.status) << what;
  EXPECT_EQ(planned.err, plain.err) << what;
  EXPECT_EQ(planned.values, plain.values) << what;
  EXPECT_TRUE(planned.heap == plain.heap) << what << ": the heaps differ";
  return planned;
}

// Gives `v` a text as a field gets it: the bytes, then their number.
void give_text(Value* v, const char* text) {
  store_text(v, text);
  scan_number(v);
}

// The truth test in front of an item's action, which leaves the first
// temporary holding C: the next temporary's block and marks are then not
// those the previous op-assignment left. Ends at the action.
void emit_truth_test(Value* c) {
  Symbol* t = new_temporary();
  emit(ASSIGN, op_symbol(t), op_value(c));
  emit(EQ, op_value(symbol_value(t)), op_value(zero_value));
  emit_goto("AWK", 0);
  release_operand(symbol_value(t));
}

// `v op= x` as translated, with the first free temporary.
void emit_update(uint16_t opcode, Value* v, Value* x) {
  Symbol* t = new_temporary();
  emit(ASSIGN, op_symbol(t), op_value(v));
  emit(opcode, op_value(symbol_value(t)), op_value(x));
  emit(COPY, op_value(v), op_value(symbol_value(t)));
  release_operand(symbol_value(t));
}

// v's first state: "=N" a number set by arithmetic (its text due), any
// other text given as a field gets it, null never assigned.
void set_start(Value* v, const char* start) {
  if (!start) return;
  if (start[0] == '=') {
    set_number(v, std::stof(start + 1));
  } else {
    give_text(v, start);
  }
}

struct UpdateCase {
  const char* name;
  uint16_t opcode;
  const char* start;
  std::vector<const char*> x;  // x's text on each run; null: x keeps what it has
};

TEST_F(Steps, OpAssignmentLeavesWhatItsThreeInstructionsLeave) {
  const UpdateCase cases[] = {
      {"a sum that keeps its length", ADD, "=100", {"5", "7", "1", "0.5"}},
      {"a sum whose length grows", ADD, "=95", {"3", "4", "900", "-0.25"}},
      {"a sum longer than the temporary's last text", ADD, "=1234567", {"1", "2", "3"}},
      {"a difference that crosses zero", SUB, "=3", {"2", "2", "2", "-9"}},
      {"a product", MUL, "=12", {"3", "0.5", "2", "-1"}},
      {"a quotient", DIV, "=1000", {"8", "5", "2.5", "3"}},
      {"a remainder", MOD, "=1000", {"7", "300", "9.9"}},
      {"bitwise operators", BITAND, "=255", {"15", "7"}},
      {"bitwise or", BITOR, "=8", {"1", "2"}},
      {"bitwise exclusive or", BITXOR, "=8", {"12", "12"}},
      {"a number too long to measure cheaply", ADD, "=1e20", {"1", "1e20"}},
      {"v a numeric text, its number not set by arithmetic", ADD, "12", {"1", "1"}},
      {"v a word", ADD, "abc", {"1", "1"}},
      {"v never assigned", ADD, nullptr, {"1", "2", "3"}},
      {"x a word", ADD, "=10", {"abc", "1", "x1"}},
      {"x never assigned, then assigned", ADD, "=10", {nullptr, "4"}},
      {"x a long text that looks numeric", ADD, "=10", {"0000000000000000000000000000000003"}},
      {"division by zero after a first quotient", DIV, "=10", {"2", "0"}},
      {"remainder by a number that truncates to zero", MOD, "=10", {"3", "0.5"}},
  };
  for (const UpdateCase& c : cases) {
    Value* v = nullptr;
    Value* x = nullptr;
    Program p;
    p.build = [&] {
      v = variable_value("v");
      x = variable_value("x");
      set_start(v, c.start);
      // The constant as the start-up makes it: a number, its text due.
      Value* item_true = set_number(new_value(), 1);
      emit_truth_test(item_true);
      emit_update(c.opcode, v, x);
      make_label("AWK", 0);
      return std::vector<Value*>{v, x};
    };
    p.before_run = [&](int n) {
      if (c.x[n]) give_text(x, c.x[n]);
    };
    p.runs = static_cast<int>(c.x.size());
    expect_same_as_plain(p, c.name);
  }
}

TEST_F(Steps, OpAssignmentOfAVariableWithItselfOrAConstant) {
  Program self;
  self.build = [] {
    Value* v = variable_value("v");
    set_number(v, 1000);
    emit_update(ADD, v, v);  // v += v
    return std::vector<Value*>{v};
  };
  self.runs = 4;
  expect_same_as_plain(self, "v += v");

  Program counter;
  counter.build = [] {
    Value* c = variable_value("c");
    emit_update(ADD, c, one_value);
    return std::vector<Value*>{c, one_value};
  };
  counter.runs = 12;  // from no text through 9 to 12: one change of length
  const Outcome counted = expect_same_as_plain(counter, "c += 1");
  EXPECT_THAT(counted.values, ::testing::StartsWith("12.000000 "));
}

// Three instructions with the opcodes of `v op= x` but another shape: the
// step must see that its stores would not be the handlers'.
TEST_F(Steps, SequencesOfTheSameOpcodesButAnotherShape) {
  Program p;
  p.build = [] {
    Value* v = variable_value("v");
    Value* u = variable_value("u");
    Value* w = variable_value("w");
    set_number(v, 100);
    set_number(u, 500);
    set_number(w, 700);
    Symbol* t = new_temporary();
    emit(ASSIGN, op_symbol(t), op_value(v));
    emit(ADD, op_value(u), op_value(one_value));  // not the temporary
    emit(COPY, op_value(v), op_value(symbol_value(t)));
    emit(ASSIGN, op_symbol(t), op_value(v));
    emit(ADD, op_value(symbol_value(t)), op_value(one_value));
    emit(COPY, op_value(w), op_value(symbol_value(t)));  // not back into v
    emit(ASSIGN, op_symbol(t), op_value(w));
    emit(ADD, op_value(symbol_value(t)), op_value(symbol_value(t)));  // t + t
    emit(COPY, op_value(w), op_value(symbol_value(t)));
    return std::vector<Value*>{v, u, w, symbol_value(t)};
  };
  p.runs = 3;
  expect_same_as_plain(p, "other shapes");
}

// Sets field n of the current record as the record reader would.
void set_field(int n, const char* text) {
  give_text(array_element(field_array, number(static_cast<float>(n))), text);
}

TEST_F(Steps, OpAssignmentThroughAliases) {
  // { s += $2 }: x is the field, reached through alias 0.
  const char* second_fields[] = {"582", "460", "7", "abc", "", "99999", "-3"};
  Program sum;
  sum.build = [] {
    Value* s = variable_value("s");
    emit(ELEMENT, op_symbol(field_array), op_value(number(2)));
    emit(POP, op_slot(0), op_none());
    emit_update(ADD, s, alias_table[0]);
    return std::vector<Value*>{s};
  };
  sum.before_run = [&](int n) { set_field(2, second_fields[n]); };
  sum.runs = 7;
  expect_same_as_plain(sum, "s += $2");

  // { n[$1] += 1 }: v is the element, reached through alias 1.
  const char* first_fields[] = {"alpha", "bravo", "alpha", "alpha", "bravo", "charlie"};
  Program group;
  group.build = [] {
    Symbol* n = array("n");
    emit(ELEMENT, op_symbol(field_array), op_value(number(1)));
    emit(POP, op_slot(0), op_none());
    emit(ELEMENT, op_symbol(n), op_value(alias_table[0]));
    emit(POP, op_slot(1), op_none());
    emit_update(ADD, alias_table[1], constant("1"));
    return std::vector<Value*>{array_element(n, constant("alpha")),
                               array_element(n, constant("bravo"))};
  };
  group.before_run = [&](int k) { set_field(1, first_fields[k]); };
  group.runs = 6;
  expect_same_as_plain(group, "n[$1] += 1");
}

// `v = v x` as translated: the concatenation into the first free
// temporary, then the assignment.
void emit_append(Value* v, Value* x) {
  Symbol* t = new_temporary();
  emit(ASSIGN, op_symbol(t), op_value(v));
  emit(CONCAT, op_value(symbol_value(t)), op_value(x));
  emit(COPY, op_value(v), op_value(symbol_value(t)));
  release_operand(symbol_value(t));
}

struct AppendCase {
  const char* name;
  const char* start;           // v's first state, as set_start takes it
  std::vector<const char*> x;  // x's text on each run ("=N" a due number)
  bool x_is_v = false;         // v = v v
};

// Each case appends on every run, and a length test after it reuses the
// temporary for a number, as `if (length(s) > 200) s = ""` does, so that
// the temporary's block shrinks and grows again between runs.
TEST_F(Steps, AppendsLeaveWhatTheirThreeInstructionsLeave) {
  const std::string long_text(70, 'q');
  const AppendCase cases[] = {
      {"words appended to a word", "abc", {"de", "fgh", "i", "jklmnopq", "r"}},
      {"to a text that grows past 64 bytes",
       "0123456789012345678901234567890123456789",
       {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz", "x", "y"}},
      {"digits that make a number", "12", {"3", ".5", "x"}},
      {"to a text emptied again", "", {"a", "", "bc"}},
      {"v never assigned", nullptr, {"a", "b"}},
      {"v a number whose text is due", "=5", {"x", "y"}},
      {"x a number whose text is due", "n", {"=7", "=1234.5", "=0"}},
      {"x longer than 64 bytes", "ab", {long_text.c_str(), "c", long_text.c_str()}},
      {"x never assigned", "ab", {nullptr, "c"}},
      {"v appended to itself", "ab", {nullptr, nullptr, nullptr, nullptr}, true},
  };
  for (const AppendCase& c : cases) {
    Value* v = nullptr;
    Value* x = nullptr;
    Program p;
    p.build = [&] {
      v = variable_value("v");
      x = variable_value("x");
      set_start(v, c.start);
      emit_append(v, c.x_is_v ? v : x);
      Symbol* t = new_temporary();
      emit(ASSIGN, op_symbol(t), op_value(number(3)));
      emit(GT, op_value(symbol_value(t)), op_value(constant("200")));
      emit_goto("END", 0);
      make_label("END", 0);
      release_operand(symbol_value(t));
      return std::vector<Value*>{v, x};
    };
    p.before_run = [&](int n) {
      if (c.x[n]) set_start(x, c.x[n]);
    };
    p.runs = static_cast<int>(c.x.size());
    expect_same_as_plain(p, c.name);
  }
}

// `v = v x` where v or x is an element: a field appended to a variable, a
// field appended to itself through two slots, and an element of an array
// appended to.
TEST_F(Steps, AppendsThroughAliases) {
  const char* fields[] = {"alpha", "12", "", "bravo", "7"};
  Program concat;
  concat.build = [] {
    Value* s = variable_value("s");
    emit(ELEMENT, op_symbol(field_array), op_value(number(1)));
    emit(POP, op_slot(0), op_none());
    emit_append(s, alias_table[0]);
    return std::vector<Value*>{s};
  };
  concat.before_run = [&](int n) { set_field(1, fields[n]); };
  concat.runs = 5;
  expect_same_as_plain(concat, "s = s $1");

  Program field;
  field.build = [] {
    emit(ELEMENT, op_symbol(field_array), op_value(number(2)));
    emit(POP, op_slot(0), op_none());
    emit(ELEMENT, op_symbol(field_array), op_value(number(2)));
    emit(POP, op_slot(1), op_none());
    emit_append(alias_table[0], alias_table[1]);
    return std::vector<Value*>{array_element(field_array, number(2))};
  };
  field.before_run = [&](int n) { set_field(2, fields[n]); };
  field.runs = 5;
  expect_same_as_plain(field, "$2 = $2 $2");

  Program element;
  element.build = [] {
    Symbol* a = array("a");
    emit(ELEMENT, op_symbol(field_array), op_value(number(1)));
    emit(POP, op_slot(0), op_none());
    emit(ELEMENT, op_symbol(a), op_value(constant("k")));
    emit(POP, op_slot(1), op_none());
    emit_append(alias_table[1], alias_table[0]);
    return std::vector<Value*>{array_element(a, constant("k"))};
  };
  element.before_run = [&](int n) { set_field(1, fields[n]); };
  element.runs = 5;
  expect_same_as_plain(element, "a[\"k\"] = a[\"k\"] $1");
}

// Appends that fill the heap end with the same message at the same run,
// and the same heap up to there.
TEST_F(Steps, AppendsFillTheHeapAtTheSamePoint) {
  const std::string piece(60, 'z');
  Program p;
  p.build = [&] {
    Value* v = variable_value("v");
    give_text(v, "start");
    emit_append(v, constant(piece.c_str()));
    return std::vector<Value*>{v};
  };
  p.runs = 400;
  const Outcome o = expect_same_as_plain(p, "appends until the heap is full");
  EXPECT_NE(o.err.find("AWKMEM01E"), std::string::npos) << o.err;
}

// A jump into the middle of `v op= x` runs the rest as plain instructions:
// only a step reached at its first instruction runs as one.
TEST_F(Steps, AJumpIntoTheMiddleOfAnOpAssignment) {
  Program p;
  Value* flag = nullptr;
  p.build = [&] {
    Value* v = variable_value("v");
    flag = variable_value("flag");
    set_number(v, 100);
    Symbol* t = new_temporary();
    emit(ASSIGN, op_symbol(t), op_value(v));  // t: the first sum, then v's
    emit(EQ, op_value(flag), op_value(one_value));
    emit_goto("MID", 0);
    emit(ASSIGN, op_symbol(t), op_value(v));
    make_label("MID", 0);
    emit(ADD, op_value(symbol_value(t)), op_value(constant("3")));
    emit(COPY, op_value(v), op_value(symbol_value(t)));
    return std::vector<Value*>{v, symbol_value(t)};
  };
  p.before_run = [&](int n) { give_text(flag, n % 2 ? "1" : "0"); };
  p.runs = 4;
  expect_same_as_plain(p, "entry at MID");
}

// Jumps are counted as they run, planned or not: a loop that jumps back 19
// times runs to its end under a limit of 19 and is stopped (quietly,
// status 0) under one of 18, as the plain loop is.
TEST_F(Steps, JumpsCountAgainstTheLimitAsWithoutAPlan) {
  for (const unsigned long long limit : {19ull, 18ull}) {
    Program p;
    p.build = [limit] {
      jump_limit = limit;
      Value* i = variable_value("i");
      Value* s = variable_value("s");
      set_number(i, 0);
      set_number(s, 0);
      make_label("TOP", 0);
      emit_update(ADD, s, one_value);
      emit_update(ADD, i, one_value);
      emit(LT, op_value(i), op_value(constant("20")));
      emit_goto("TOP", 0);
      return std::vector<Value*>{i, s};
    };
    const Outcome o = expect_same_as_plain(p, "limit " + std::to_string(limit));
    EXPECT_EQ(o.status, 0);
    // Stopped by the limit, the child wrote nothing.
    EXPECT_EQ(o.values.empty(), limit == 18) << limit;
  }
}

// ELEMENT, POP slot k and PUSH alias k pass an element to a built-in in one
// step (with the CALL, when the built-in is length, sub or gsub); ELEMENT
// and POP alone bind it. Fields and array elements, a slot
// reused by the next element, and a jump straight to the PUSH, all as the
// plain instructions leave them.
TEST_F(Steps, ElementsBoundAndPassedAsThePlainInstructionsDo) {
  const char* first_fields[] = {"alpha", "12.5", "", "bravo"};
  Program p;
  p.build = [] {
    Value* n = variable_value("n");
    Value* m = variable_value("m");
    Value* g = variable_value("g");
    Value* flag = variable_value("flag");
    Symbol* a = array("a");
    emit(PUSH, op_raw(kArgumentMarker), op_none());
    emit(ELEMENT, op_symbol(field_array), op_value(number(1)));
    emit(POP, op_slot(0), op_none());
    emit(PUSH, op_value(alias_table[0]), op_none());
    emit(CALL, op_symbol(lookup_symbol("length")), op_none());
    emit(COPY, op_value(n), op_value(rv_value()));
    emit(ELEMENT, op_symbol(a), op_value(alias_table[0]));  // a[$1], slot 0 reused
    emit(POP, op_slot(0), op_none());
    emit_update(ADD, alias_table[0], one_value);
    emit(PUSH, op_raw(kArgumentMarker), op_none());
    emit(EQ, op_value(flag), op_value(one_value));
    emit_goto("MID", 0);
    emit(ELEMENT, op_symbol(field_array), op_value(number(1)));
    emit(POP, op_slot(1), op_none());
    make_label("MID", 0);
    emit(PUSH, op_value(alias_table[1]), op_none());
    emit(CALL, op_symbol(lookup_symbol("length")), op_none());
    emit(COPY, op_value(m), op_value(rv_value()));
    // The target of gsub, its last argument, likewise.
    emit(PUSH, op_raw(kArgumentMarker), op_none());
    emit(PUSH, op_value(constant("a")), op_none());
    emit(PUSH, op_value(constant("A")), op_none());
    emit(ELEMENT, op_symbol(field_array), op_value(number(1)));
    emit(POP, op_slot(2), op_none());
    emit(PUSH, op_value(alias_table[2]), op_none());
    emit(CALL, op_symbol(lookup_symbol("gsub")), op_none());
    emit(COPY, op_value(g), op_value(rv_value()));
    return std::vector<Value*>{n, m, g, array_element(a, constant("alpha")),
                               array_element(a, constant("12.5"))};
  };
  p.before_run = [&](int k) {
    set_field(1, first_fields[k]);
    give_text(value_of("flag"), k == 2 ? "1" : "0");
  };
  p.runs = 4;
  expect_same_as_plain(p, "elements passed to length and gsub");
}

// ASSIGN t, C; EQ V(t), Z; GOTO: the truth test in one step, for constants
// and variables of every kind, the GOTO taken or skipped, and a test whose
// GOTO closes the list.
TEST_F(Steps, TruthTestsLeaveWhatTheirThreeInstructionsLeave) {
  struct TruthCase {
    const char* name;
    const char* c;  // "=N" a number set by arithmetic, other texts as fields get them
    const char* z;
  };
  const TruthCase cases[] = {
      {"one against zero", "=1", "=0"},          {"zero against zero", "=0", "=0"},
      {"a longer number", "=123456", "=123456"}, {"a numeric text", "1", "=1"},
      {"a word against zero", "abc", "=0"},      {"a word against a word", "abc", "abc"},
      {"never assigned", nullptr, "=0"},         {"negative zero against zero", "=-0", "=0"},
  };
  for (const TruthCase& tc : cases) {
    Program p;
    p.build = [&tc] {
      Value* c = variable_value("c");
      Value* z = variable_value("z");
      Value* hits = variable_value("hits");
      set_start(c, tc.c);
      set_start(z, tc.z);
      set_number(hits, 0);
      Symbol* t = new_temporary();
      emit(ASSIGN, op_symbol(t), op_value(c));
      emit(EQ, op_value(symbol_value(t)), op_value(z));
      emit_goto("SKIP", 0);
      emit_update(ADD, hits, one_value);
      make_label("SKIP", 0);
      // A second test, its GOTO the list's last instruction before HALT.
      emit(ASSIGN, op_symbol(t), op_value(z));
      emit(EQ, op_value(symbol_value(t)), op_value(c));
      emit_goto("SKIP", 1);
      make_label("SKIP", 1);
      return std::vector<Value*>{hits, symbol_value(t), c, z};
    };
    p.runs = 3;
    expect_same_as_plain(p, tc.name);
  }
}

// The held truth test in front of an item without a pattern stores the
// number 1 into its temporary. While nothing else names that temporary, the
// test stops storing once the temporary holds the due 1; where another
// instruction uses it, every test stores again. A fresh temporary has no
// text block: its first test takes the handlers' path.
TEST_F(Steps, HeldTruthTestsLeaveWhatTheirInstructionsLeave) {
  struct HeldCase {
    const char* name;
    bool shared;  // an op-assignment after the test takes the same temporary
    bool second;  // a held test of another temporary, which a 0 is given first
  };
  for (const HeldCase hc :
       {HeldCase{"temporary alone", false, false}, HeldCase{"temporary shared", true, false},
        HeldCase{"a second temporary", false, true}}) {
    Program p;
    p.build = [hc] {
      // As the program's start-up makes it: a number whose text is due.
      set_number(one_value, 1);
      Value* hits = variable_value("hits");
      Value* seen = variable_value("seen");
      set_number(hits, 0);
      emit_truth_test(one_value);
      if (hc.shared) {
        emit_update(ADD, hits, one_value);
      } else {
        emit(COPY, op_value(seen), op_value(one_value));
      }
      make_label("AWK", 0);
      emit_truth_test(one_value);
      emit(COPY, op_value(seen), op_value(hits));
      if (hc.second) {
        // The first temporary is named by held tests alone; this one is
        // written by another instruction as well, so no held test may
        // leave its 1 unstored.
        Symbol* first = new_temporary();  // taken so that the next is @t1
        Symbol* other = new_temporary();
        emit(ASSIGN, op_symbol(other), op_value(zero_value));
        emit(ASSIGN, op_symbol(other), op_value(one_value));
        emit(EQ, op_value(symbol_value(other)), op_value(zero_value));
        emit_goto("AWK", 1);
        make_label("AWK", 1);
        release_operand(symbol_value(other));
        release_operand(symbol_value(first));
      }
      return std::vector<Value*>{hits, seen, symbol_value(lookup_symbol("@t0")),
                                 symbol_value(lookup_symbol("@t1"))};
    };
    p.runs = 4;
    expect_same_as_plain(p, hc.name);
  }
}

// ELEMENT, POP slot k and MATCHOP alias k, R: a field matched in one step,
// the GOTO after it taken or skipped, and entered at the MATCHOP by a jump.
TEST_F(Steps, ElementsMatchedAsThePlainInstructionsDo) {
  const char* records[] = {"par", "x", "", "arar", "a"};
  Program p;
  p.build = [] {
    Value* hits = variable_value("hits");
    Value* flag = variable_value("flag");
    set_number(hits, 0);
    Value* pattern = constant(compile_regex("ar"));
    emit(ELEMENT, op_symbol(field_array), op_value(zero_value));
    emit(POP, op_slot(0), op_none());
    emit(MATCHOP, op_value(alias_table[0]), op_value(pattern));
    emit_goto("HIT", 0);
    emit(EQ, op_value(flag), op_value(one_value));
    emit_goto("MID", 0);
    emit_goto("END", 0);
    make_label("HIT", 0);
    emit_update(ADD, hits, one_value);
    emit_goto("END", 0);
    emit(ELEMENT, op_symbol(field_array), op_value(zero_value));
    emit(POP, op_slot(0), op_none());
    make_label("MID", 0);
    emit(MATCHOP, op_value(alias_table[0]), op_value(pattern));
    emit_goto("HIT", 1);
    emit_goto("END", 0);
    make_label("HIT", 1);
    emit_update(ADD, hits, constant("10"));
    make_label("END", 0);
    return std::vector<Value*>{hits};
  };
  p.before_run = [&](int k) {
    set_field(0, records[k]);
    give_text(value_of("flag"), k % 2 ? "1" : "0");
  };
  p.runs = 5;
  expect_same_as_plain(p, "fields matched");
}

// A truth value as translated: one arm assigns C and falls into the test,
// the other assigns C' and jumps to it; both planned arms against plain
// instructions, with the flag chosen per run.
TEST_F(Steps, BothArmsOfATruthValueLeaveWhatTheirInstructionsLeave) {
  Program p;
  p.build = [] {
    Value* flag = variable_value("flag");
    Value* hits = variable_value("hits");
    set_number(hits, 0);
    Symbol* t = new_temporary();
    emit(EQ, op_value(flag), op_value(one_value));
    emit_goto("PTS", 0);
    emit(ASSIGN, op_symbol(t), op_value(zero_value));
    emit_goto("PTF", 0);
    make_label("PTS", 0);
    emit(ASSIGN, op_symbol(t), op_value(one_value));
    make_label("PTF", 0);
    emit(EQ, op_value(symbol_value(t)), op_value(zero_value));
    emit_goto("AWK", 0);
    emit_update(ADD, hits, one_value);
    make_label("AWK", 0);
    return std::vector<Value*>{hits, symbol_value(t)};
  };
  p.before_run = [](int k) { give_text(value_of("flag"), k % 3 ? "1" : "0"); };
  p.runs = 6;
  expect_same_as_plain(p, "both arms");
}

// A comparison, the truth value it leaves and the test of that value, as a
// pattern lays them down (translate_comparison), before an action that
// counts; the truth value's temporary is another than the count's.
void emit_tested_comparison(uint16_t opcode, Value* a, Value* b, Value* hits, int n) {
  Symbol* t = new_temporary();
  emit(opcode, op_value(a), op_value(b));
  emit_goto("RLS", n);
  emit(ASSIGN, op_symbol(t), op_value(zero_value));
  emit_goto("RLX", n);
  make_label("RLS", n);
  emit(ASSIGN, op_symbol(t), op_value(one_value));
  make_label("RLX", n);
  emit(EQ, op_value(symbol_value(t)), op_value(zero_value));
  emit_goto("AWK", n);
  emit_update(ADD, hits, one_value);
  make_label("AWK", n);
  release_operand(symbol_value(t));
}

// Numbers and texts on either side, the first run with the temporary still
// without a block, and both outcomes: as the seven plain instructions.
TEST_F(Steps, ComparisonsWithTheirTestedTruthValue) {
  struct ComparisonCase {
    const char* name;
    uint16_t opcode;
    const char* b;               // a constant as the scanner makes it
    std::vector<const char*> a;  // a's start on each run, as set_start
  };
  const ComparisonCase cases[] = {
      {"a remainder against 0", EQ, "0", {"=0", "=1", "=0", "=-0", "0.0"}},
      {"numbers and texts against 0", EQ, "0", {"abc", "", "=2", "00", nullptr}},
      {"texts unequal", NE, "abc", {"abc", "abd", "=1", "abc"}},
      {"a length against 30", GT, "30", {"=31", "=30", "=29.5", "=1e30", "x"}},
      {"an ordering of texts is false", LT, "30", {"abc", "=29", "", "=-1"}},
      {"not a number", GE, "1", {"=nan", "=1", "=inf", "=-inf"}},
      {"at most", LE, "10", {"=10", "10.000001", "1e3", "=9"}},
  };
  for (const ComparisonCase& c : cases) {
    Program p;
    p.build = [&c] {
      Value* a = variable_value("a");
      Value* hits = variable_value("hits");
      set_number(hits, 0);
      emit_tested_comparison(c.opcode, a, constant(c.b), hits, 0);
      // A second one in the same list, its temporary's block now the
      // first one's.
      emit_tested_comparison(NE, hits, a, hits, 1);
      return std::vector<Value*>{hits, a};
    };
    p.before_run = [&c](int n) {
      Value* a = value_of("a");
      if (!c.a[n]) {
        release_text(a);
        a->number = 0;
      }
      set_start(a, c.a[n]);
    };
    p.runs = static_cast<int>(c.a.size());
    expect_same_as_plain(p, c.name);
  }
}

// The GOTOs the step takes are counted as when they run one by one: a loop
// on `i < 20` stopped at each of several limits.
TEST_F(Steps, JumpsOfATestedTruthValueCountAgainstTheLimit) {
  for (const unsigned long long limit : {38ull, 39ull, 40ull, 41ull, 58ull, 59ull, 60ull}) {
    Program p;
    p.build = [limit] {
      jump_limit = limit;
      Value* i = variable_value("i");
      set_number(i, 0);
      Symbol* t = new_temporary();
      make_label("TOP", 0);
      emit_update(ADD, i, one_value);
      emit(LT, op_value(i), op_value(constant("20")));
      emit_goto("RLS", 0);
      emit(ASSIGN, op_symbol(t), op_value(zero_value));
      emit_goto("RLX", 0);
      make_label("RLS", 0);
      emit(ASSIGN, op_symbol(t), op_value(one_value));
      make_label("RLX", 0);
      emit(EQ, op_value(symbol_value(t)), op_value(zero_value));
      emit_goto("END", 0);
      emit_goto("TOP", 0);
      make_label("END", 0);
      return std::vector<Value*>{i, symbol_value(t)};
    };
    expect_same_as_plain(p, "limit " + std::to_string(limit));
  }
}

// `v op x` as translated when v is not a temporary: ASSIGN t, v and the
// arithmetic on t, the result then copied out and its text gathered. Due numbers whose results
// keep or change their length, remainders inside and outside 32 bits, the
// handlers' cases, and the divisions that end the run.
TEST_F(Steps, ALeftOperandCopiedIntoATemporaryThenWorkedOn) {
  struct OperandCase {
    const char* name;
    uint16_t opcode;
    std::vector<std::pair<const char*, const char*>> runs;  // v's start, x's text
  };
  const OperandCase cases[] = {
      {"NR % 2", MOD, {{"=1", "2"}, {"=2", "2"}, {"=10", "2"}, {"=11", "2"}, {"=12345", "2"}}},
      {"remainders of negative numbers",
       MOD,
       {{"=-7", "3"}, {"=7", "-3"}, {"=-32768", "-1"}, {"=65539", "7"}}},
      {"remainders outside 32 bits", MOD, {{"=1e10", "7"}, {"=nan", "2"}, {"=-inf", "3"}}},
      {"a remainder by a number that truncates to 0", MOD, {{"=10", "3"}, {"=10", "0.5"}}},
      {"sums that change length", ADD, {{"=9", "1"}, {"=99", "1"}, {"=10", "-1"}, {"=1", "-2"}}},
      {"differences across zero", SUB, {{"=0", "1"}, {"=-1", "-1"}, {"=5", "0.25"}}},
      {"products and quotients", MUL, {{"=12", "0.5"}, {"=3e20", "10"}, {"=7", "0"}}},
      {"v not a due number, or without text",
       ADD,
       {{"12", "1"}, {"abc", "1"}, {nullptr, "2"}, {"=4", "1"}}},
      {"x never assigned, then a word", ADD, {{"=10", nullptr}, {"=10", "abc"}, {"=10", "4"}}},
      {"division by zero", DIV, {{"=10", "4"}, {"=10", "0"}}},
  };
  for (const OperandCase& c : cases) {
    Program p;
    p.build = [&c] {
      Value* v = variable_value("v");
      Value* x = variable_value("x");
      Value* r = variable_value("r");
      Symbol* t = new_temporary();
      emit(ASSIGN, op_symbol(t), op_value(v));
      emit(c.opcode, op_value(symbol_value(t)), op_value(x));
      emit(COPY, op_value(r), op_value(symbol_value(t)));
      release_operand(symbol_value(t));
      // Every run's result, in its text.
      Value* results = variable_value("results");
      emit(CONCAT, op_value(results), op_value(r));
      return std::vector<Value*>{results, r, v, x, symbol_value(t)};
    };
    p.before_run = [&c](int n) {
      Value* v = value_of("v");
      Value* x = value_of("x");
      if (!c.runs[n].first) {
        release_text(v);
        v->number = 0;
      }
      set_start(v, c.runs[n].first);
      if (c.runs[n].second) give_text(x, c.runs[n].second);
    };
    p.runs = static_cast<int>(c.runs.size());
    expect_same_as_plain(p, c.name);
  }
}

// `v = r` as translated after a call: ASSIGN t, r then COPY v, V(t). Each
// case runs with r's texts in turn ("=N" a due number, null no text), so
// that t's and v's blocks are kept, grown, shrunk and released as the
// texts change, and their kinds learnt or not yet.
TEST_F(Steps, AResultCopiedThroughATemporary) {
  const std::string long_text(90, 'w');
  struct ResultCase {
    const char* name;
    const char* v_start;
    std::vector<const char*> r;
  };
  const ResultCase cases[] = {
      {"texts of about the same length", nullptr, {"ab", "abc", "xy", "12", "3.5", "-", "zz"}},
      {"texts that grow past a block and shrink again",
       "start",
       {"a", long_text.c_str(), "b",
        "0123456789012345678901234567890123456789012345678901234567890123456789", "c"}},
      {"due numbers, then texts, then numbers",
       "=3",
       {"=1", "=12345.5", "ab", "=7", "=-0.25", "12"}},
      {"the empty text and no text", "x", {"", "a", nullptr, "b", nullptr, ""}},
      {"v a due number, its block then given a text", "=100", {"abcdef", "=2", "abcdefghij"}},
  };
  for (const ResultCase& c : cases) {
    Program p;
    p.build = [&c] {
      Value* v = variable_value("v");
      Value* r = variable_value("r");
      set_start(v, c.v_start);
      Symbol* t = new_temporary();
      emit(ASSIGN, op_symbol(t), op_value(r));
      emit(COPY, op_value(v), op_value(symbol_value(t)));
      release_operand(symbol_value(t));
      // The kinds the copies were given show in a comparison of v.
      Value* results = variable_value("results");
      emit(CONCAT, op_value(results), op_value(v));
      return std::vector<Value*>{results, v, r, symbol_value(t)};
    };
    p.before_run = [&c](int n) {
      Value* r = value_of("r");
      if (!c.r[n]) {
        release_text(r);
        r->number = 0;
      }
      set_start(r, c.r[n]);
    };
    p.runs = static_cast<int>(c.r.size());
    expect_same_as_plain(p, c.name);
  }
}

// Results copied while the heap fills: the copies that must grow a block
// run out of room at the same request as the plain instructions.
TEST_F(Steps, ResultsCopiedFillTheHeapAtTheSamePoint) {
  Program p;
  p.build = [] {
    Value* v = variable_value("v");
    Value* r = variable_value("r");
    Symbol* t = new_temporary();
    emit(ASSIGN, op_symbol(t), op_value(r));
    emit(COPY, op_value(v), op_value(symbol_value(t)));
    release_operand(symbol_value(t));
    return std::vector<Value*>{v, r};
  };
  p.before_run = [](int n) {
    // A block kept for good each run, and r's text of a changing length.
    new_text_value("filler-filler-filler-filler-filler-filler", 41);
    give_text(value_of("r"), std::string(static_cast<size_t>(n * 37 % 300), 'k').c_str());
  };
  p.runs = 2000;
  const Outcome o = expect_same_as_plain(p, "results copied until the heap is full");
  EXPECT_NE(o.err.find("AWKMEM01E"), std::string::npos) << o.err;
}

// A full stack fails at the element's push, planned or not.
TEST_F(Steps, AnElementPushedOntoAFullStackFailsAsWithoutAPlan) {
  Program p;
  p.build = [] {
    for (int i = 0; i < kEvalStackSize - 1; ++i) emit(PUSH, op_value(one_value), op_none());
    emit(ELEMENT, op_symbol(field_array), op_value(number(1)));
    emit(POP, op_slot(0), op_none());
    emit(PUSH, op_value(alias_table[0]), op_none());
    emit(ELEMENT, op_symbol(field_array), op_value(number(2)));
    emit(POP, op_slot(1), op_none());
    emit(PUSH, op_value(alias_table[1]), op_none());
    return std::vector<Value*>{};
  };
  const Outcome o = expect_same_as_plain(p, "stack overflow");
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.err.find("stack overflow"), std::string::npos) << o.err;
}

// `length($n)` as translated, the result passed into a temporary: the
// marker, the field's ELEMENT, the POP and PUSH of its alias, the CALL and
// the ASSIGN. Returns the temporary, still held.
Symbol* emit_length_of_field(int n, int slot) {
  emit(PUSH, op_raw(kArgumentMarker), op_none());
  emit(ELEMENT, op_symbol(field_array), op_value(number(static_cast<float>(n))));
  emit(POP, op_slot(slot), op_none());
  emit(PUSH, op_value(alias_table[slot]), op_none());
  emit(CALL, op_symbol(lookup_symbol("length")), op_none());
  Symbol* t = new_temporary();
  emit(ASSIGN, op_symbol(t), op_value(rv_value()));
  return t;
}

// Builds the field array and opens `records` as the input, as the run
// loop does before BEGIN, in the child that runs the program.
void open_records(const std::string& records) {
  store_text(symbol_value(fs_symbol), " \t");
  store_text(symbol_value(rs_symbol), "\n");
  init_fields();
  const std::string path =
      ::testing::TempDir() + "quib_steps_" + std::to_string(::getpid()) + "_in";
  std::ofstream(path, std::ios::binary) << records;
  ASSERT_TRUE(open_input(path.c_str()));
  // Open, the file is read to its end without its name.
  ::unlink(path.c_str());
  reset_input_counters();
}

// Records whose fields' lengths take one, two and three digits, and none,
// and a record whose text looks numeric; twice, so that the split finds
// blocks to leave the fields' texts pending in and the fields are lent.
const char kLengthRecordsOnce[] =
    "alpha 12.5 b\n"
    "\n"
    "x yy zzz\n"
    "12.5\n"
    "a-longer-first-field-that-takes-two-digits "
    "and-a-second-one-of-well-over-a-hundred-bytes-"
    "0123456789012345678901234567890123456789012345678901234567890123456789 c\n"
    "q\n"
    "  lead  and  trail  \n"
    "bravo 13.5 c\n";
const std::string kLengthRecords = std::string(kLengthRecordsOnce) + kLengthRecordsOnce;
constexpr int kLengthRuns = 17;

// Each record read, as the run loop reads it: the fields cleared, the next
// record split.
void read_record(int k) {
  if (k > 0) clear_fields();
  next_record();
}

// Field n reached after it was lent, its text copied into `last`: a lent
// text is stored in its block only then, so that the heaps compare byte for
// byte; until then the plain run's block holds the text and the lent one's
// what it held before.
void emit_field_reached(int n, Value* last) {
  emit(ELEMENT, op_symbol(field_array), op_value(number(static_cast<float>(n))));
  emit(POP, op_slot(1), op_none());
  emit(COPY, op_value(last), op_value(alias_table[1]));
}

// What sits in front of the length in the tests below: nothing, or the
// held truth test of an item without a pattern, whose temporary the
// length's result then takes (ended at label AWK 9 by end_held_test). The
// constant 1 as start-up leaves it, a number whose text is due, or with
// that text written, when the test cannot store it in place.
enum class Front { kNone, kHeldTest, kHeldTestOfAWrittenOne };
void emit_front(Front front) {
  if (front == Front::kNone) return;
  set_number(one_value, 1);
  if (front == Front::kHeldTestOfAWrittenOne) text_of(one_value);
  Symbol* t = new_temporary();
  emit(ASSIGN, op_symbol(t), op_value(one_value));
  emit(EQ, op_value(symbol_value(t)), op_value(zero_value));
  emit_goto("AWK", 9);
  release_operand(symbol_value(t));
}
void end_front(Front front) {
  if (front != Front::kNone) make_label("AWK", 9);
}
constexpr Front kFronts[] = {Front::kNone, Front::kHeldTest, Front::kHeldTestOfAWrittenOne};
std::string front_name(Front front) {
  return front == Front::kNone       ? ""
         : front == Front::kHeldTest ? ", after a held test"
                                     : ", after a held test of a written 1";
}

// `v += length($n)` and `v -= length($n)`, n the record or a field, for
// sums whose text keeps its length or not, a v that holds a text or
// nothing, and records that leave the field empty: the heap, texts and
// numbers (@@RV@@'s and the temporaries' too) as the plain instructions
// leave them, whether the field is lent or was reached before.
TEST_F(Steps, LengthsOfFieldsAddedToAVariable) {
  struct SumCase {
    const char* name;
    uint16_t opcode;
    int field;
    const char* start;  // v's first state, as set_start
    bool reach_first;   // the field reached before the call: not lent
  };
  const SumCase cases[] = {
      {"the record's lengths summed", ADD, 0, "=0", false},
      {"a field's lengths summed from 9", ADD, 1, "=9", false},
      {"a field's lengths taken away", SUB, 2, "=100", false},
      {"a sum below zero", SUB, 1, "=3", false},
      {"v never assigned", ADD, 3, nullptr, false},
      {"v holding a text", ADD, 2, "abc", false},
      {"v holding a numeric text", SUB, 0, "12.5", false},
      {"the field reached first", ADD, 1, "=0", true},
  };
  for (const Front front : kFronts) {
    for (const SumCase& c : cases) {
      Program p;
      p.build = [&c, front] {
        open_records(kLengthRecords);
        Value* v = variable_value("v");
        Value* seen = variable_value("seen");
        set_start(v, c.start);
        emit_front(front);
        if (c.reach_first) {
          emit(ELEMENT, op_symbol(field_array), op_value(number(static_cast<float>(c.field))));
          emit(POP, op_slot(1), op_none());
          emit(CONCAT, op_value(seen), op_value(alias_table[1]));
        }
        Symbol* t = emit_length_of_field(c.field, 0);
        emit_update(c.opcode, v, symbol_value(t));
        // The result's text, as @@RV@@ passed it on.
        emit(CONCAT, op_value(seen), op_value(symbol_value(t)));
        release_operand(symbol_value(t));
        Value* last = variable_value("last");
        emit_field_reached(c.field, last);
        end_front(front);
        return std::vector<Value*>{v, rv_value(), symbol_value(t), seen, last, one_value};
      };
      p.before_run = read_record;
      p.analyse_fields = true;
      p.runs = kLengthRuns;
      expect_same_as_plain(p, c.name + front_name(front));
    }
  }
}

// `v += length($n) + y` and `v -= length($n) - y`, as translated: the
// result's ASSIGN, the arithmetic on its temporary, then the update. y a
// constant, a number whose text is due, a numeric text or a text that is
// not numeric, so that the sum keeps the length's digits, takes more, or
// fewer, turns negative, or counts y as 0; after nothing or a held test.
TEST_F(Steps, LengthsOfFieldsSummedThenAddedToAVariable) {
  struct SumCase {
    const char* name;
    uint16_t sum;     // ADD or SUB, on the length
    uint16_t update;  // ADD or SUB, on v
    int field;
    const char* y;  // as set_start: "=N" a due number, else a field's text
  };
  const SumCase cases[] = {
      {"plus one, as the scanner makes 1", ADD, ADD, 0, "1"},
      {"plus a due number that adds digits", ADD, ADD, 1, "=95"},
      {"minus a numeric text, below zero", SUB, SUB, 2, "7.5"},
      {"plus a text that is not numeric", ADD, ADD, 0, "abc"},
      {"minus a fraction", SUB, ADD, 1, "=0.25"},
  };
  for (const Front front : kFronts) {
    for (const SumCase& c : cases) {
      Program p;
      p.build = [&c, front] {
        open_records(kLengthRecords);
        Value* v = variable_value("v");
        Value* y = variable_value("y");
        set_number(v, 3);
        set_start(y, c.y);
        emit_front(front);
        Symbol* t = emit_length_of_field(c.field, 0);
        emit(c.sum, op_value(symbol_value(t)), op_value(y));
        emit_update(c.update, v, symbol_value(t));
        release_operand(symbol_value(t));
        Value* last = variable_value("last");
        emit_field_reached(c.field, last);
        end_front(front);
        return std::vector<Value*>{v, y, rv_value(), symbol_value(t), last, one_value};
      };
      p.before_run = read_record;
      p.analyse_fields = true;
      p.runs = kLengthRuns;
      expect_same_as_plain(p, c.name + front_name(front));
    }
  }
}

// `length($n) op c` tested as a pattern tests it: every comparison, against
// numbers and a text, both outcomes.
TEST_F(Steps, LengthsOfFieldsComparedAndTested) {
  struct TestedCase {
    const char* name;
    uint16_t opcode;
    int field;
    const char* c;  // a constant as the scanner makes it
  };
  const TestedCase cases[] = {
      {"longer than 3", GT, 1, "3"},
      {"the record longer than 30", GT, 0, "30"},
      {"empty", EQ, 2, "0"},
      {"not of length 4", NE, 1, "4"},
      {"at least 2", GE, 3, "2"},
      {"at most 5", LE, 0, "5"},
      {"shorter than 2.5", LT, 2, "2.5"},
      {"against a text", EQ, 1, "abc"},
      {"against the empty text", NE, 0, ""},
  };
  for (const Front front : kFronts) {
    for (const TestedCase& c : cases) {
      Program p;
      p.build = [&c, front] {
        open_records(kLengthRecords);
        Value* hits = variable_value("hits");
        set_number(hits, 0);
        emit_front(front);
        Symbol* t = emit_length_of_field(c.field, 0);
        emit_tested_comparison(c.opcode, symbol_value(t), constant(c.c), hits, 0);
        release_operand(symbol_value(t));
        Value* last = variable_value("last");
        emit_field_reached(c.field, last);
        end_front(front);
        return std::vector<Value*>{hits, rv_value(), symbol_value(t), last, one_value};
      };
      p.before_run = read_record;
      p.analyse_fields = true;
      p.runs = kLengthRuns;
      expect_same_as_plain(p, c.name + front_name(front));
    }
  }
}

// The sums while the heap fills: @@RV@@, the temporaries and v grow their
// blocks at the same requests as under the plain instructions (v's sum
// takes a digit more every other record), and the run ends with the same
// message.
TEST_F(Steps, LengthsAddedWhileTheHeapFills) {
  for (const Front front : kFronts) {
    Program p;
    p.build = [front] {
      std::string records;
      for (int k = 0; k < 40; ++k)
        records += std::string(static_cast<size_t>(k * 7 % 45), 'r') + "\n";
      open_records(records);
      Value* v = variable_value("v");
      set_number(v, 1);
      emit_front(front);
      Symbol* t = emit_length_of_field(0, 0);
      emit_update(ADD, v, symbol_value(t));
      release_operand(symbol_value(t));
      end_front(front);
      return std::vector<Value*>{v, rv_value()};
    };
    p.before_run = [](int k) {
      read_record(k);
      // A block kept for good each run, and the run's number: the heap runs
      // out in the same run.
      new_text_value(std::string(1800, 'f').c_str(), 1800);
      std::fprintf(stderr, "%d ", k);
      Value* v = value_of("v");
      if (k % 2) set_number(v, v->number * 10);
    };
    p.runs = 40;
    p.analyse_fields = true;
    const Outcome o =
        expect_same_as_plain(p, "lengths summed until the heap is full" + front_name(front));
    EXPECT_NE(o.err.find("AWKMEM01E"), std::string::npos) << o.err;
  }
}

// `n += length(x)` and `length(x) > c` of a variable, as translated:
// PUSH marker, PUSH V(x), CALL length, the ASSIGN of the result, and the
// update or the tested comparison. x a number whose text is due (written
// by the call), a text, a numeric text, or nothing, changed between runs.
TEST_F(Steps, LengthsOfVariablesAddedAndCompared) {
  const std::vector<const char*> starts = {"=7",   "abc",    "=12345.5", nullptr, "",
                                           "12.5", "=-0.25", "x y z",    "=1e30", "=100"};
  for (const uint16_t opcode : {ADD, SUB}) {
    Program p;
    p.build = [opcode] {
      Value* x = variable_value("x");
      Value* n = variable_value("n");
      Value* hits = variable_value("hits");
      Value* seen = variable_value("seen");
      set_number(n, 0);
      set_number(hits, 0);
      for (int k = 0; k < 2; ++k) {
        emit(PUSH, op_raw(kArgumentMarker), op_none());
        emit(PUSH, op_value(x), op_none());
        emit(CALL, op_symbol(lookup_symbol("length")), op_none());
        Symbol* t = new_temporary();
        emit(ASSIGN, op_symbol(t), op_value(rv_value()));
        if (k == 0) {
          emit_update(opcode, n, symbol_value(t));
          emit(CONCAT, op_value(seen), op_value(symbol_value(t)));
        } else {
          emit_tested_comparison(GT, symbol_value(t), constant("5"), hits, 0);
        }
        release_operand(symbol_value(t));
      }
      return std::vector<Value*>{n, hits, seen, x, rv_value()};
    };
    p.before_run = [&starts](int k) {
      Value* x = value_of("x");
      if (!starts[k]) {
        release_text(x);
        x->number = 0;
      }
      set_start(x, starts[k]);
    };
    p.runs = static_cast<int>(starts.size());
    expect_same_as_plain(p, opcode == ADD ? "lengths of x added" : "lengths of x taken away");
  }
}

// The two pushes onto a stack with room for one fail at the marker's or the
// field's push, planned or not.
TEST_F(Steps, ALengthOnAFullStackFailsAsWithoutAPlan) {
  for (const Front front : kFronts) {
    for (int room : {0, 1}) {
      Program p;
      p.build = [room, front] {
        open_records(kLengthRecords);
        for (int i = 0; i < kEvalStackSize - room; ++i) emit(PUSH, op_value(one_value), op_none());
        emit_front(front);
        Symbol* t = emit_length_of_field(1, 0);
        emit_update(ADD, variable_value("v"), symbol_value(t));
        release_operand(symbol_value(t));
        end_front(front);
        return std::vector<Value*>{};
      };
      p.before_run = read_record;
      p.analyse_fields = true;
      const Outcome o =
          expect_same_as_plain(p, "room for " + std::to_string(room) + front_name(front));
      EXPECT_NE(o.status, 0);
      EXPECT_NE(o.err.find("stack overflow"), std::string::npos) << o.err;
    }
  }
}

// A print of three fields (a word, a number, a word last), planned, leaves
// the heap as the instructions do one by one; on a stack without room for
// the marker and every item it fails at the same push.
TEST_F(Steps, APrintOfSeveralFieldsIsAsWithoutAPlan) {
  for (int room : {0, 1, 2, 3, 4, 9, 40}) {
    Program p;
    p.build = [room] {
      open_records("ab 12 cd\n1.5 x 12abc\n");
      for (int i = 0; i < kEvalStackSize - room; ++i) emit(PUSH, op_value(one_value), op_none());
      emit(PUSH, op_raw(kArgumentMarker), op_none());
      for (int item = 0; item < 3; ++item) {
        const int n = item == 2 ? 3 : item + 1;
        emit(ELEMENT, op_symbol(field_array), op_value(number(static_cast<float>(n))));
        emit(POP, op_slot(item), op_none());
        emit(PUSH, op_value(alias_table[item]), op_none());
      }
      emit(CALL, op_symbol(lookup_symbol("print")), op_none());
      return std::vector<Value*>{};
    };
    p.before_run = read_record;
    p.analyse_fields = true;
    const Outcome o = expect_same_as_plain(p, "room for " + std::to_string(room));
    if (room < 4) {
      EXPECT_NE(o.err.find("stack overflow"), std::string::npos) << o.err;
    } else {
      EXPECT_EQ(o.status, 0) << o.err;
    }
  }
}

// Planning reads the lists and writes only its own table.
TEST_F(Steps, PlanningLeavesTheListsAndTheHeapAsTheyWere) {
  Value* s = variable_value("s");
  emit(ELEMENT, op_symbol(field_array), op_value(number(2)));
  emit(POP, op_slot(0), op_none());
  emit_update(ADD, s, alias_table[0]);
  emit(EQ, op_value(s), op_value(zero_value));
  emit_goto("END", 0);
  make_label("END", 0);
  const std::string heap(reinterpret_cast<const char*>(heap_base), heap_size());
  const Instruction* lists[] = {main_head, nullptr};
  plan_steps(lists, 2);
  EXPECT_TRUE(heap == std::string(reinterpret_cast<const char*>(heap_base), heap_size()));
  // The closing HALT.
  EXPECT_EQ(planned_steps[ref_of(emission_tail)], kFastPaths ? kStepListEnd : kStepPlain);
}

// The closing HALT, planned as the list's end, may still be rewritten: the
// list then goes on through what it became, and ends at the new HALT.
TEST_F(Steps, AClosingHaltRewrittenAfterThePlanRunsAsWhatItBecame) {
  Symbol* x = variable("x");
  emit(ASSIGN, op_symbol(x), op_value(number(2)));
  const Instruction* lists[] = {main_head};
  plan_steps(lists, 1);
  const Instruction* rewritten = emission_tail;
  ASSERT_EQ(planned_steps[ref_of(rewritten)], kFastPaths ? kStepListEnd : kStepPlain);
  emit(ASSIGN, op_symbol(x), op_value(number(3)));
  emit(EXIT, op_none(), op_none());
  EXPECT_EQ(run_main(), 1);
  EXPECT_EQ(symbol_value(x)->number, 3.0f);
}

}  // namespace
