// The plan of small programs, instruction by instruction: the step the
// dispatch loop takes at each one and what the field analysis noted for
// each field named by a constant. A change to the code generator that
// changes the shape of what a fused step or a lent field expects shows
// here as a plain step or a lost note, before any benchmark notices.
#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"
#include "plan/field_use.h"
#include "plan/steps.h"
#include "records/fields.h"

using namespace quib;
using namespace quib::parser_test;

namespace {

class PlanListing : public ParserTest {};

// Translates `text` in a child process, plans it as the run loop does
// before BEGIN, and returns the planned listing of the main list (or what
// went wrong).
std::string planned_main_list(const std::string& text) {
  const std::string path =
      ::testing::TempDir() + "quib_plan_" + std::to_string(::getpid()) + "_listing";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ParserFeed::translate(text);
    init_fields();
    const Instruction* lists[] = {begin_head, main_head, end_head};
    find_observed_fields(lists, 3);
    plan_steps(lists, 3);
    std::ofstream(path, std::ios::binary) << list_planned_instructions(main_head);
    std::fflush(nullptr);
    ::_exit(kTranslated);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::string listing = slurp(path);
  ::unlink(path.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != kTranslated) return "(failed) " + listing;
  return listing;
}

// A planned listing as it reads when nothing was planned. (A line without
// " | " is the first part of a constant with a line feed in its text.)
[[maybe_unused]] std::string unplanned(const std::string& planned) {
  std::string result;
  for (size_t start = 0; start < planned.size();) {
    const size_t end = planned.find('\n', start);
    const std::string line = planned.substr(start, end - start);
    const size_t plan = line.find(" | ");
    result += plan == std::string::npos ? line + "\n" : line.substr(0, plan) + " | plain\n";
    start = end + 1;
  }
  return result;
}

struct PlannedCase {
  const char* text;
  const char* listing;  // of the main list
};

TEST_F(PlanListing, SmallProgramsArePlannedStepForStep) {
  const PlannedCase cases[] = {
      // W1 of the benchmark: the field read as a number, the sum updated in place.
      {"{ s += $2 } END { print s }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "ELEMENT $$$$, \"2.000000\" | element+pop | $2 number\n"
       "POP slot 0 | pop (in element+pop)\n"
       "ASSIGN @t0, V(s) | bound-update\n"
       "ADD V(@t0), alias 0 | plain (in bound-update)\n"
       "COPY V(s), V(@t0) | copy (in bound-update)\n"
       "HALT | list-end\n"},
      // W2: the record matched where it lies, the printed fields read as
      // numbers; nothing but the test reads the match's truth value.
      {"/ar/ { print $1, $3 }",
       "ELEMENT $$$$, zero_value | element+pop+match+truth-unread | $0 text lent\n"
       "POP slot 0 | pop (in element+pop+match+truth-unread)\n"
       "MATCHOP alias 0, \"ar\" | plain (in element+pop+match+truth-unread)\n"
       "GOTO \"PTS\" 0 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t0, zero_value | truth-jump (in element+pop+match+truth-unread)\n"
       "GOTO \"PTF\" 0 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t0, one_value | truth-held (in element+pop+match+truth-unread)\n"
       "EQ V(@t0), zero_value | equal (in element+pop+match+truth-unread)\n"
       "GOTO \"AWK\" 1 | goto (in element+pop+match+truth-unread)\n"
       "PUSH marker | push\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop+push | $1 number\n"
       "POP slot 1 | pop (in element+pop+push)\n"
       "PUSH alias 1 | plain (in element+pop+push)\n"
       "ELEMENT $$$$, \"3.000000\" | element+pop+push+call | $3 number lent\n"
       "POP slot 2 | pop (in element+pop+push+call)\n"
       "PUSH alias 2 | plain (in element+pop+push+call)\n"
       "CALL print | call (in element+pop+push+call)\n"
       "HALT | list-end\n"},
      // W3: a field as an array subscript, the element updated through its alias.
      {"{ n[$1] += 1 }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop | $1 number\n"
       "POP slot 0 | pop (in element+pop)\n"
       "ELEMENT n, alias 0 | plain\n"
       "POP slot 1 | pop\n"
       "ASSIGN @t0, alias 1 | bound-update\n"
       "ADD V(@t0), \"1.000000\" | arithmetic (in bound-update)\n"
       "COPY alias 1, V(@t0) | plain (in bound-update)\n"
       "HALT | list-end\n"},
      // length words of the benchmark: the record lent to length, its result
      // passed into a temporary and added to n, all in one step with the
      // held test in front, whose temporary the result takes.
      {"{ n += length($0) }",
       "ASSIGN @t0, one_value | truth-held+push+element+pop+push+call+assign+update\n"
       "EQ V(@t0), zero_value | equal (in truth-held+push+element+pop+push+call+assign+update)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held+push+element+pop+push+call+assign+update)\n"
       "PUSH marker | push+element+pop+push+call+assign+update (in "
       "truth-held+push+element+pop+push+call+assign+update)\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+call (in "
       "truth-held+push+element+pop+push+call+assign+update) | $0 text lent\n"
       "POP slot 0 | pop (in truth-held+push+element+pop+push+call+assign+update)\n"
       "PUSH alias 0 | plain (in truth-held+push+element+pop+push+call+assign+update)\n"
       "CALL length | call (in truth-held+push+element+pop+push+call+assign+update)\n"
       "ASSIGN @t0, V(@@RV@@) | assign-temporary (in "
       "truth-held+push+element+pop+push+call+assign+update)\n"
       "ASSIGN @t1, V(n) | update (in truth-held+push+element+pop+push+call+assign+update)\n"
       "ADD V(@t1), V(@t0) | arithmetic (in truth-held+push+element+pop+push+call+assign+update)\n"
       "COPY V(n), V(@t1) | copy (in truth-held+push+element+pop+push+call+assign+update)\n"
       "HALT | list-end\n"},
      // Another field, a subtraction, and n read after the step.
      {"{ n -= length($2); print n }",
       "ASSIGN @t0, one_value | truth-held+push+element+pop+push+call+assign+update\n"
       "EQ V(@t0), zero_value | equal (in truth-held+push+element+pop+push+call+assign+update)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held+push+element+pop+push+call+assign+update)\n"
       "PUSH marker | push+element+pop+push+call+assign+update (in "
       "truth-held+push+element+pop+push+call+assign+update)\n"
       "ELEMENT $$$$, \"2.000000\" | element+pop+push+call (in "
       "truth-held+push+element+pop+push+call+assign+update) | $2 text lent\n"
       "POP slot 0 | pop (in truth-held+push+element+pop+push+call+assign+update)\n"
       "PUSH alias 0 | plain (in truth-held+push+element+pop+push+call+assign+update)\n"
       "CALL length | call (in truth-held+push+element+pop+push+call+assign+update)\n"
       "ASSIGN @t0, V(@@RV@@) | assign-temporary (in "
       "truth-held+push+element+pop+push+call+assign+update)\n"
       "ASSIGN @t1, V(n) | update (in truth-held+push+element+pop+push+call+assign+update)\n"
       "SUB V(@t1), V(@t0) | arithmetic (in truth-held+push+element+pop+push+call+assign+update)\n"
       "COPY V(n), V(@t1) | copy (in truth-held+push+element+pop+push+call+assign+update)\n"
       "PUSH marker | push\n"
       "PUSH V(n) | push\n"
       "CALL print | call\n"
       "HALT | list-end\n"},
      // A comparison whose truth value is tested: the ASSIGN is planned as a
      // truth test too, for a jump that lands on it.
      {"length($1) == 0 { c++ }",
       "PUSH marker | push+element+pop+push+call+assign+truth\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop+push+call (in "
       "push+element+pop+push+call+assign+truth) | $1 text lent\n"
       "POP slot 0 | pop (in push+element+pop+push+call+assign+truth)\n"
       "PUSH alias 0 | plain (in push+element+pop+push+call+assign+truth)\n"
       "CALL length | call (in push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t0, V(@@RV@@) | truth-test (in push+element+pop+push+call+assign+truth)\n"
       "EQ V(@t0), \"0.000000\" | equal+truth (in push+element+pop+push+call+assign+truth)\n"
       "GOTO \"RLS\" 0 | goto (in push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t1, zero_value | truth-jump (in push+element+pop+push+call+assign+truth)\n"
       "GOTO \"RLX\" 0 | goto (in push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t1, one_value | truth-held (in push+element+pop+push+call+assign+truth)\n"
       "EQ V(@t1), zero_value | equal (in push+element+pop+push+call+assign+truth)\n"
       "GOTO \"AWK\" 1 | goto (in push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t0, V(c) | assign-temporary\n"
       "ADD V(c), one_value | arithmetic\n"
       "HALT | list-end\n"},
      // Any other arithmetic on the result: the call's step alone.
      {"{ n *= length($3) }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push+element+pop+push+call\n"
       "ELEMENT $$$$, \"3.000000\" | element+pop+push+call (in push+element+pop+push+call) | $3 "
       "text lent\n"
       "POP slot 0 | pop (in push+element+pop+push+call)\n"
       "PUSH alias 0 | plain (in push+element+pop+push+call)\n"
       "CALL length | call (in push+element+pop+push+call)\n"
       "ASSIGN @t0, V(@@RV@@) | assign-temporary\n"
       "ASSIGN @t1, V(n) | update\n"
       "MUL V(@t1), V(@t0) | arithmetic (in update)\n"
       "COPY V(n), V(@t1) | copy (in update)\n"
       "HALT | list-end\n"},
      // W4: the record lent to length, its result the left operand of a sum
      // that is added to t, all with the held test in one step.
      {"{ t += length($0) + NF }",
       "ASSIGN @t0, one_value | truth-held+push+element+pop+push+call+assign+arithmetic+update\n"
       "EQ V(@t0), zero_value | equal (in "
       "truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "PUSH marker | push+element+pop+push+call+assign+arithmetic+update (in "
       "truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+call (in "
       "truth-held+push+element+pop+push+call+assign+arithmetic+update) | $0 text lent\n"
       "POP slot 0 | pop (in truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "PUSH alias 0 | plain (in truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "CALL length | call (in truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+arithmetic (in "
       "truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "ADD V(@t0), V(NF) | arithmetic (in "
       "truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "ASSIGN @t1, V(t) | update (in "
       "truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "ADD V(@t1), V(@t0) | arithmetic (in "
       "truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "COPY V(t), V(@t1) | copy (in "
       "truth-held+push+element+pop+push+call+assign+arithmetic+update)\n"
       "HALT | list-end\n"},
      // W5: printf reads its arguments' numbers.
      {"{ printf \"%-10s %6d %8.2f\\n\", $1, $2, $3 }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push\n"
       "PUSH \"%-10s %6d %8.2f\n\" | push\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop+push | $1 number\n"
       "POP slot 0 | pop (in element+pop+push)\n"
       "PUSH alias 0 | plain (in element+pop+push)\n"
       "ELEMENT $$$$, \"2.000000\" | element+pop+push | $2 number\n"
       "POP slot 1 | pop (in element+pop+push)\n"
       "PUSH alias 1 | plain (in element+pop+push)\n"
       "ELEMENT $$$$, \"3.000000\" | element+pop+push | $3 number\n"
       "POP slot 2 | pop (in element+pop+push)\n"
       "PUSH alias 2 | plain (in element+pop+push)\n"
       "CALL printf | call\n"
       "HALT | list-end\n"},
      // W6: the record lent to gsub as its target.
      {"{ x = gsub(/a/, \"A\", $0); c += 1 }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push\n"
       "PUSH \"a\" | push\n"
       "PUSH \"A\" | push\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+call | $0 text lent\n"
       "POP slot 0 | pop (in element+pop+push+call)\n"
       "PUSH alias 0 | plain (in element+pop+push+call)\n"
       "CALL gsub | call (in element+pop+push+call)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+copy\n"
       "COPY V(x), V(@t0) | copy (in assign+copy)\n"
       "ASSIGN @t0, V(c) | update\n"
       "ADD V(@t0), \"1.000000\" | arithmetic (in update)\n"
       "COPY V(c), V(@t0) | copy (in update)\n"
       "HALT | list-end\n"},
      // W7: a field matched where it lies.
      {"$2 ~ /^1[0-9]*$/ { c += 1 }",
       "ELEMENT $$$$, \"2.000000\" | element+pop+match+truth | $2 text lent\n"
       "POP slot 0 | pop (in element+pop+match+truth)\n"
       "MATCHOP alias 0, \"\x1"
       "1\x83\x5"
       "09\x4\x8\x2\" | plain (in element+pop+match+truth)\n"
       "GOTO \"MTS\" 0 | goto (in element+pop+match+truth)\n"
       "ASSIGN @t0, zero_value | truth-jump (in element+pop+match+truth)\n"
       "GOTO \"MTF\" 0 | goto (in element+pop+match+truth)\n"
       "ASSIGN @t0, one_value | truth-held (in element+pop+match+truth)\n"
       "EQ V(@t0), zero_value | equal (in element+pop+match+truth)\n"
       "GOTO \"AWK\" 1 | goto (in element+pop+match+truth)\n"
       "ASSIGN @t0, V(c) | update\n"
       "ADD V(@t0), \"1.000000\" | arithmetic (in update)\n"
       "COPY V(c), V(@t0) | copy (in update)\n"
       "HALT | list-end\n"},
      // The substr of the benchmark: the record lent as the first argument,
      // the start and count taken from their PUSHes, and the result stored
      // into x in the same step, from the PUSH of the marker on.
      {"{ x = substr($0, 3, 5) }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push+element+pop+push+push+push+call+assign+copy\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+push+push+call (in "
       "push+element+pop+push+push+push+call+assign+copy) | $0 number lent\n"
       "POP slot 0 | pop (in push+element+pop+push+push+push+call+assign+copy)\n"
       "PUSH alias 0 | plain (in push+element+pop+push+push+push+call+assign+copy)\n"
       "PUSH \"3.000000\" | push (in push+element+pop+push+push+push+call+assign+copy)\n"
       "PUSH \"5.000000\" | push (in push+element+pop+push+push+push+call+assign+copy)\n"
       "CALL substr | call (in push+element+pop+push+push+push+call+assign+copy)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+copy (in push+element+pop+push+push+push+call+assign+copy)\n"
       "COPY V(x), V(@t0) | copy (in push+element+pop+push+push+push+call+assign+copy)\n"
       "HALT | list-end\n"},
      // The index of the benchmark, and a field with a variable after it; index
      // reads its arguments' texts alone, substr the number of its first when
      // the start is not numeric.
      {"{ i = index($0, \"ar\"); x = substr($3, i) }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push+element+pop+push+push+call+assign+copy\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+push+call (in "
       "push+element+pop+push+push+call+assign+copy) | $0 text lent\n"
       "POP slot 0 | pop (in push+element+pop+push+push+call+assign+copy)\n"
       "PUSH alias 0 | plain (in push+element+pop+push+push+call+assign+copy)\n"
       "PUSH \"ar\" | push (in push+element+pop+push+push+call+assign+copy)\n"
       "CALL index | call (in push+element+pop+push+push+call+assign+copy)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+copy (in push+element+pop+push+push+call+assign+copy)\n"
       "COPY V(i), V(@t0) | copy (in push+element+pop+push+push+call+assign+copy)\n"
       "PUSH marker | push+element+pop+push+push+call+assign+copy\n"
       "ELEMENT $$$$, \"3.000000\" | element+pop+push+push+call (in "
       "push+element+pop+push+push+call+assign+copy) | $3 number lent\n"
       "POP slot 1 | pop (in push+element+pop+push+push+call+assign+copy)\n"
       "PUSH alias 1 | plain (in push+element+pop+push+push+call+assign+copy)\n"
       "PUSH V(i) | push (in push+element+pop+push+push+call+assign+copy)\n"
       "CALL substr | call (in push+element+pop+push+push+call+assign+copy)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+copy (in push+element+pop+push+push+call+assign+copy)\n"
       "COPY V(x), V(@t0) | copy (in push+element+pop+push+push+call+assign+copy)\n"
       "HALT | list-end\n"},
      // The split of the benchmark: the record lent as the text to cut, the
      // array and the separator taken from their PUSHes; split reads texts
      // alone, and its count goes on into n in the same step. A field as the
      // separator comes by its ELEMENT: not lent.
      {"{ n = split($0, a, \" \"); m = split($1, b, $2) }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push+element+pop+push+push+push+call+assign+copy\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+push+push+call (in "
       "push+element+pop+push+push+push+call+assign+copy) | $0 "
       "text lent\n"
       "POP slot 0 | pop (in push+element+pop+push+push+push+call+assign+copy)\n"
       "PUSH alias 0 | plain (in push+element+pop+push+push+push+call+assign+copy)\n"
       "PUSH V(a) | push (in push+element+pop+push+push+push+call+assign+copy)\n"
       "PUSH \" \" | push (in push+element+pop+push+push+push+call+assign+copy)\n"
       "CALL split | call (in push+element+pop+push+push+push+call+assign+copy)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+copy (in push+element+pop+push+push+push+call+assign+copy)\n"
       "COPY V(n), V(@t0) | copy (in push+element+pop+push+push+push+call+assign+copy)\n"
       "PUSH marker | push\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop+push | $1 text\n"
       "POP slot 1 | pop (in element+pop+push)\n"
       "PUSH alias 1 | plain (in element+pop+push)\n"
       "PUSH V(b) | push\n"
       "ELEMENT $$$$, \"2.000000\" | element+pop+push | $2 text\n"
       "POP slot 2 | pop (in element+pop+push)\n"
       "PUSH alias 2 | plain (in element+pop+push)\n"
       "CALL split | call\n"
       "ASSIGN @t0, V(@@RV@@) | assign+copy\n"
       "COPY V(m), V(@t0) | copy (in assign+copy)\n"
       "HALT | list-end\n"},
      // Not lent: a computed start runs between the field's PUSH and the
      // call; a field that is not the first argument, though only
      // constants follow it.
      {"{ x = substr($0, i + 1); y = substr(s, $1, 2) }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push | $0 number\n"
       "POP slot 0 | pop (in element+pop+push)\n"
       "PUSH alias 0 | plain (in element+pop+push)\n"
       "ASSIGN @t0, V(i) | assign+arithmetic\n"
       "ADD V(@t0), \"1.000000\" | arithmetic (in assign+arithmetic)\n"
       "PUSH V(@t0) | push\n"
       "CALL substr | call\n"
       "ASSIGN @t1, V(@@RV@@) | assign+copy\n"
       "COPY V(x), V(@t1) | copy (in assign+copy)\n"
       "PUSH marker | push\n"
       "PUSH V(s) | push\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop+push | $1 number\n"
       "POP slot 1 | pop (in element+pop+push)\n"
       "PUSH alias 1 | plain (in element+pop+push)\n"
       "PUSH \"2.000000\" | push\n"
       "CALL substr | call\n"
       "ASSIGN @t0, V(@@RV@@) | assign+copy\n"
       "COPY V(y), V(@t0) | copy (in assign+copy)\n"
       "HALT | list-end\n"},
      // sub without a target reaches the record: the field it is given is not lent.
      {"{ y = sub(/b/, $2) }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push\n"
       "PUSH \"b\" | push\n"
       "ELEMENT $$$$, \"2.000000\" | element+pop+push | $2 text\n"
       "POP slot 0 | pop (in element+pop+push)\n"
       "PUSH alias 0 | plain (in element+pop+push)\n"
       "CALL sub | call\n"
       "ASSIGN @t0, V(@@RV@@) | assign+copy\n"
       "COPY V(y), V(@t0) | copy (in assign+copy)\n"
       "HALT | list-end\n"},
      // An item without a pattern goes straight on to its action: its test
      // of the constant 1 never holds.
      {"{ print }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | print\n"
       "ELEMENT $$$$, zero_value | element+pop+push+call (in print) | $0 number lent\n"
       "POP slot 0 | pop (in print)\n"
       "PUSH alias 0 | plain (in print)\n"
       "CALL print | call (in print)\n"
       "HALT | list-end\n"},
      // The true arm of a negated match assigns 0, which the test finds
      // equal to 0: on its own a truth test that jumps, not a held one. The
      // match's step runs the truth value and its test.
      {"$1 !~ /x/ { print }",
       "ELEMENT $$$$, \"1.000000\" | element+pop+match+truth-unread | $1 text lent\n"
       "POP slot 0 | pop (in element+pop+match+truth-unread)\n"
       "MATCHOP alias 0, \"x\" | plain (in element+pop+match+truth-unread)\n"
       "GOTO \"MTS\" 0 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t0, one_value | truth-jump (in element+pop+match+truth-unread)\n"
       "GOTO \"MTF\" 0 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t0, zero_value | truth-test (in element+pop+match+truth-unread)\n"
       "EQ V(@t0), zero_value | equal (in element+pop+match+truth-unread)\n"
       "GOTO \"AWK\" 1 | goto (in element+pop+match+truth-unread)\n"
       "PUSH marker | print\n"
       "ELEMENT $$$$, zero_value | element+pop+push+call (in print) | $0 number lent\n"
       "POP slot 1 | pop (in print)\n"
       "PUSH alias 1 | plain (in print)\n"
       "CALL print | call (in print)\n"
       "HALT | list-end\n"},
      // A field printed alone to a file is no print step: the file's name
      // and the redirection marker lie between the field and the CALL.
      {"{ print $2 > \"f\" }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push\n"
       "ELEMENT $$$$, \"2.000000\" | element+pop+push | $2 number\n"
       "POP slot 0 | pop (in element+pop+push)\n"
       "PUSH alias 0 | plain (in element+pop+push)\n"
       "PUSH \"f\" | push\n"
       "PUSH redirect | push\n"
       "CALL print | call\n"
       "HALT | list-end\n"},
      // Both arms of an if print alone, each reached by a jump at its marker.
      {"{ if (NR % 2) print; else print $2 }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "ASSIGN @t0, V(NR) | assign+arithmetic\n"
       "MOD V(@t0), \"2.000000\" | arithmetic (in assign+arithmetic)\n"
       "EQ V(@t0), zero_value | equal\n"
       "GOTO \"TFL\" 1 | goto\n"
       "PUSH marker | print\n"
       "ELEMENT $$$$, zero_value | element+pop+push+call (in print) | $0 number lent\n"
       "POP slot 0 | pop (in print)\n"
       "PUSH alias 0 | plain (in print)\n"
       "CALL print | call (in print)\n"
       "GOTO \"IFX\" 1 | goto\n"
       "PUSH marker | print\n"
       "ELEMENT $$$$, \"2.000000\" | element+pop+push+call (in print) | $2 number lent\n"
       "POP slot 1 | pop (in print)\n"
       "PUSH alias 1 | plain (in print)\n"
       "CALL print | call (in print)\n"
       "HALT | list-end\n"},
      // A computed subscript can name any field: no field is noted.
      {"{ i = 1; print $i }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "COPY V(i), \"1.000000\" | copy\n"
       "PUSH marker | push\n"
       "ELEMENT $$$$, V(i) | element+pop+push\n"
       "POP slot 0 | pop (in element+pop+push)\n"
       "PUSH alias 0 | plain (in element+pop+push)\n"
       "CALL print | call\n"
       "HALT | list-end\n"},
      // A range: a start pattern found false tested two jumps on in one
      // step; the end pattern's truth kept in the state VALUE, then the
      // next record read and both tests made in one step, entered at
      // either copy of the truth into the state.
      {"/^a/, $0 ~ /^b/ { print }",
       "ELEMENT $$$$, zero_value | element+pop+match | $0 number lent\n"
       "POP slot 0 | pop (in element+pop+match)\n"
       "MATCHOP alias 0, \"\x1"
       "a\" | plain (in element+pop+match)\n"
       "GOTO \"PTS\" 0 | goto\n"
       "ASSIGN @t0, zero_value | range-start-test\n"
       "GOTO \"PTF\" 0 | goto (in range-start-test)\n"
       "ASSIGN @t0, one_value | truth-jump\n"
       "GOTO \"RNZ\" 1 | goto (in truth-jump)\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+match+truth-unread | $0 number lent\n"
       "POP slot 1 | pop (in element+pop+match+truth-unread)\n"
       "MATCHOP alias 1, \"\x1"
       "b\" | plain (in element+pop+match+truth-unread)\n"
       "GOTO \"MTS\" 2 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t1, zero_value | truth-jump (in element+pop+match+truth-unread)\n"
       "GOTO \"MTF\" 2 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t1, one_value | truth-held (in element+pop+match+truth-unread)\n"
       "EQ V(@t1), zero_value | equal (in element+pop+match+truth-unread)\n"
       "GOTO \"RTA\" 1 | goto (in element+pop+match+truth-unread)\n"
       "COPY range_state_value, one_value | range-copy+range-read\n"
       "GOTO \"RTB\" 1 | goto\n"
       "COPY range_state_value, zero_value | range-copy+range-read\n"
       "PUSH marker | range-read\n"
       "CALL getline | call (in range-read)\n"
       "EQ V(@@RV@@), zero_value | equal (in range-read)\n"
       "GOTO \"AWK\" 1 | goto (in range-read)\n"
       "EQ range_state_value, zero_value | equal (in range-read)\n"
       "GOTO \"RNS\" 1 | goto (in range-read)\n"
       "GOTO \"AWK\" 1 | goto (in range-read)\n"
       "EQ V(@t0), zero_value | equal\n"
       "GOTO \"AWK\" 1 | goto\n"
       "GOTO \"RNS\" 1 | goto\n"
       "PUSH marker | print\n"
       "ELEMENT $$$$, zero_value | element+pop+push+call (in print) | $0 number lent\n"
       "POP slot 2 | pop (in print)\n"
       "PUSH alias 2 | plain (in print)\n"
       "CALL print | call (in print)\n"
       "GOTO \"RNT\" 1 | goto\n"
       "HALT | list-end\n"},
      // The length of a variable added to n, and of a constant copied: the
      // call's step takes in the ASSIGN of its result and the update.
      {"{ n += length(x); s = length(\"abc\") }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push+push+call+assign+update\n"
       "PUSH V(x) | push (in push+push+call+assign+update)\n"
       "CALL length | call (in push+push+call+assign+update)\n"
       "ASSIGN @t0, V(@@RV@@) | assign-temporary (in push+push+call+assign+update)\n"
       "ASSIGN @t1, V(n) | update (in push+push+call+assign+update)\n"
       "ADD V(@t1), V(@t0) | arithmetic (in push+push+call+assign+update)\n"
       "COPY V(n), V(@t1) | copy (in push+push+call+assign+update)\n"
       "PUSH marker | push+push+call\n"
       "PUSH \"abc\" | push (in push+push+call)\n"
       "CALL length | call (in push+push+call)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+copy\n"
       "COPY V(s), V(@t0) | copy (in assign+copy)\n"
       "HALT | list-end\n"},
      // concat: `s = s $1` appended in one step; the length of s, its
      // result passed into a temporary and compared, in another.
      {"{ s = s $1; if (length(s) > 200) s = \"\" }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop | $1 text\n"
       "POP slot 0 | pop (in element+pop)\n"
       "ASSIGN @t0, V(s) | append\n"
       "CONCAT V(@t0), alias 0 | plain (in append)\n"
       "COPY V(s), V(@t0) | copy (in append)\n"
       "PUSH marker | push+push+call+assign+truth\n"
       "PUSH V(s) | push (in push+push+call+assign+truth)\n"
       "CALL length | call (in push+push+call+assign+truth)\n"
       "ASSIGN @t0, V(@@RV@@) | assign-temporary (in push+push+call+assign+truth)\n"
       "GT V(@t0), \"200.000000\" | ordered+truth (in push+push+call+assign+truth)\n"
       "GOTO \"RLS\" 2 | goto (in push+push+call+assign+truth)\n"
       "ASSIGN @t1, zero_value | truth-jump (in push+push+call+assign+truth)\n"
       "GOTO \"RLX\" 2 | goto (in push+push+call+assign+truth)\n"
       "ASSIGN @t1, one_value | truth-held (in push+push+call+assign+truth)\n"
       "EQ V(@t1), zero_value | equal (in push+push+call+assign+truth)\n"
       "GOTO \"TFL\" 1 | goto (in push+push+call+assign+truth)\n"
       "COPY V(s), \"\" | copy\n"
       "HALT | list-end\n"},
      // A remainder, then a comparison whose truth value an item tests and
      // nothing else reads: one step from the remainder to the action, or
      // past it.
      {"NR % 2 == 0 { print }",
       "ASSIGN @t0, V(NR) | assign+arithmetic+equal+truth-unread\n"
       "MOD V(@t0), \"2.000000\" | arithmetic (in assign+arithmetic+equal+truth-unread)\n"
       "EQ V(@t0), \"0.000000\" | equal+truth (in assign+arithmetic+equal+truth-unread)\n"
       "GOTO \"RLS\" 0 | goto (in assign+arithmetic+equal+truth-unread)\n"
       "ASSIGN @t1, zero_value | truth-jump (in assign+arithmetic+equal+truth-unread)\n"
       "GOTO \"RLX\" 0 | goto (in assign+arithmetic+equal+truth-unread)\n"
       "ASSIGN @t1, one_value | truth-held (in assign+arithmetic+equal+truth-unread)\n"
       "EQ V(@t1), zero_value | equal (in assign+arithmetic+equal+truth-unread)\n"
       "GOTO \"AWK\" 1 | goto (in assign+arithmetic+equal+truth-unread)\n"
       "PUSH marker | print\n"
       "ELEMENT $$$$, zero_value | element+pop+push+call (in print) | $0 number lent\n"
       "POP slot 0 | pop (in print)\n"
       "PUSH alias 0 | plain (in print)\n"
       "CALL print | call (in print)\n"
       "HALT | list-end\n"},
      // The same where the truth value's temporary is read by a COPY too:
      // the step stores the truth value.
      {"{ x = (NR % 3 == 1) } NR % 2 == 0 { print x }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "ASSIGN @t0, V(NR) | assign+arithmetic\n"
       "MOD V(@t0), \"3.000000\" | arithmetic (in assign+arithmetic)\n"
       "EQ V(@t0), \"1.000000\" | equal\n"
       "GOTO \"RLS\" 1 | goto\n"
       "ASSIGN @t1, zero_value | assign-temporary\n"
       "GOTO \"RLX\" 1 | goto\n"
       "ASSIGN @t1, one_value | assign+copy\n"
       "COPY V(x), V(@t1) | copy (in assign+copy)\n"
       "ASSIGN @t0, V(NR) | assign+arithmetic+equal+truth\n"
       "MOD V(@t0), \"2.000000\" | arithmetic (in assign+arithmetic+equal+truth)\n"
       "EQ V(@t0), \"0.000000\" | equal+truth (in assign+arithmetic+equal+truth)\n"
       "GOTO \"RLS\" 2 | goto (in assign+arithmetic+equal+truth)\n"
       "ASSIGN @t1, zero_value | truth-jump (in assign+arithmetic+equal+truth)\n"
       "GOTO \"RLX\" 2 | goto (in assign+arithmetic+equal+truth)\n"
       "ASSIGN @t1, one_value | truth-held (in assign+arithmetic+equal+truth)\n"
       "EQ V(@t1), zero_value | equal (in assign+arithmetic+equal+truth)\n"
       "GOTO \"AWK\" 3 | goto (in assign+arithmetic+equal+truth)\n"
       "PUSH marker | push\n"
       "PUSH V(x) | push\n"
       "CALL print | call\n"
       "HALT | list-end\n"},
      // The same for an ordering of a built-in's result.
      {"length($0) > 30 { c += 1 }",
       "PUSH marker | push+element+pop+push+call+assign+truth\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+call (in "
       "push+element+pop+push+call+assign+truth) | $0 text lent\n"
       "POP slot 0 | pop (in push+element+pop+push+call+assign+truth)\n"
       "PUSH alias 0 | plain (in push+element+pop+push+call+assign+truth)\n"
       "CALL length | call (in push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t0, V(@@RV@@) | assign-temporary (in push+element+pop+push+call+assign+truth)\n"
       "GT V(@t0), \"30.000000\" | ordered+truth (in push+element+pop+push+call+assign+truth)\n"
       "GOTO \"RLS\" 0 | goto (in push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t1, zero_value | truth-jump (in push+element+pop+push+call+assign+truth)\n"
       "GOTO \"RLX\" 0 | goto (in push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t1, one_value | truth-held (in push+element+pop+push+call+assign+truth)\n"
       "EQ V(@t1), zero_value | equal (in push+element+pop+push+call+assign+truth)\n"
       "GOTO \"AWK\" 1 | goto (in push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t0, V(c) | update\n"
       "ADD V(@t0), \"1.000000\" | arithmetic (in update)\n"
       "COPY V(c), V(@t0) | copy (in update)\n"
       "HALT | list-end\n"},
      // A negation tests the truth value of what it negates, and its own
      // truth value is tested in turn.
      {"!(NF != 3) { c += 1 }",
       "NE V(NF), \"3.000000\" | not-equal+truth\n"
       "GOTO \"RLS\" 0 | goto (in not-equal+truth)\n"
       "ASSIGN @t0, zero_value | truth-jump (in not-equal+truth)\n"
       "GOTO \"RLX\" 0 | goto (in not-equal+truth)\n"
       "ASSIGN @t0, one_value | truth-held (in not-equal+truth)\n"
       "EQ V(@t0), zero_value | equal+truth (in not-equal+truth)\n"
       "GOTO \"NTS\" 1 | goto (in not-equal+truth)\n"
       "ASSIGN @t1, zero_value | truth-jump\n"
       "GOTO \"NTX\" 1 | goto (in truth-jump)\n"
       "ASSIGN @t1, one_value | truth-held\n"
       "EQ V(@t1), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 2 | goto (in truth-held)\n"
       "ASSIGN @t0, V(c) | update\n"
       "ADD V(@t0), \"1.000000\" | arithmetic (in update)\n"
       "COPY V(c), V(@t0) | copy (in update)\n"
       "HALT | list-end\n"},
      // A truth value that is stored, not tested, is not part of the step.
      {"{ x = $1 ~ /a/; if (x < 2) c += 1 }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop+match | $1 text lent\n"
       "POP slot 0 | pop (in element+pop+match)\n"
       "MATCHOP alias 0, \"a\" | plain (in element+pop+match)\n"
       "GOTO \"MTS\" 1 | goto\n"
       "ASSIGN @t0, zero_value | assign-temporary\n"
       "GOTO \"MTF\" 1 | goto\n"
       "ASSIGN @t0, one_value | assign+copy\n"
       "COPY V(x), V(@t0) | copy (in assign+copy)\n"
       "LT V(x), \"2.000000\" | ordered+truth\n"
       "GOTO \"RLS\" 3 | goto (in ordered+truth)\n"
       "ASSIGN @t0, zero_value | truth-jump (in ordered+truth)\n"
       "GOTO \"RLX\" 3 | goto (in ordered+truth)\n"
       "ASSIGN @t0, one_value | truth-held (in ordered+truth)\n"
       "EQ V(@t0), zero_value | equal (in ordered+truth)\n"
       "GOTO \"TFL\" 2 | goto (in ordered+truth)\n"
       "ASSIGN @t0, V(c) | update\n"
       "ADD V(@t0), \"1.000000\" | arithmetic (in update)\n"
       "COPY V(c), V(@t0) | copy (in update)\n"
       "HALT | list-end\n"},
      // A comparison of an element through its alias stays plain.
      {"{ if (a[NR] == 1) c += 1 }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "ELEMENT a, V(NR) | element+pop\n"
       "POP slot 0 | pop (in element+pop)\n"
       "EQ alias 0, \"1.000000\" | plain\n"
       "GOTO \"RLS\" 2 | goto\n"
       "ASSIGN @t0, zero_value | truth-jump\n"
       "GOTO \"RLX\" 2 | goto (in truth-jump)\n"
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"TFL\" 1 | goto (in truth-held)\n"
       "ASSIGN @t0, V(c) | update\n"
       "ADD V(@t0), \"1.000000\" | arithmetic (in update)\n"
       "COPY V(c), V(@t0) | copy (in update)\n"
       "HALT | list-end\n"},
      // A result copied out, not back into its left operand: not an
      // update, but the left operand's copy and the remainder are one step.
      {"{ x = NR % 2 }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "ASSIGN @t0, V(NR) | assign+arithmetic\n"
       "MOD V(@t0), \"2.000000\" | arithmetic (in assign+arithmetic)\n"
       "COPY V(x), V(@t0) | copy\n"
       "HALT | list-end\n"},
      // A lent call's result stored into an array element is not the
      // stored result's step: the element's COPY goes through an alias.
      {"{ a[1] = substr($0, 2) }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "ELEMENT a, \"1.000000\" | element+pop\n"
       "POP slot 0 | pop (in element+pop)\n"
       "PUSH marker | push\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+push+call | $0 number lent\n"
       "POP slot 1 | pop (in element+pop+push+push+call)\n"
       "PUSH alias 1 | plain (in element+pop+push+push+call)\n"
       "PUSH \"2.000000\" | push (in element+pop+push+push+call)\n"
       "CALL substr | call (in element+pop+push+push+call)\n"
       "ASSIGN @t0, V(@@RV@@) | assign-temporary\n"
       "COPY alias 0, V(@t0) | plain\n"
       "HALT | list-end\n"},
      // The pattern's truth value shares its temporary with a truth value
      // that an assignment copies: the pattern's is stored on every record.
      {"/a/ { x = ($1 ~ /b/) }",
       "ELEMENT $$$$, zero_value | element+pop+match+truth | $0 text lent\n"
       "POP slot 0 | pop (in element+pop+match+truth)\n"
       "MATCHOP alias 0, \"a\" | plain (in element+pop+match+truth)\n"
       "GOTO \"PTS\" 0 | goto (in element+pop+match+truth)\n"
       "ASSIGN @t0, zero_value | truth-jump (in element+pop+match+truth)\n"
       "GOTO \"PTF\" 0 | goto (in element+pop+match+truth)\n"
       "ASSIGN @t0, one_value | truth-held (in element+pop+match+truth)\n"
       "EQ V(@t0), zero_value | equal (in element+pop+match+truth)\n"
       "GOTO \"AWK\" 1 | goto (in element+pop+match+truth)\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop+match | $1 text lent\n"
       "POP slot 1 | pop (in element+pop+match)\n"
       "MATCHOP alias 1, \"b\" | plain (in element+pop+match)\n"
       "GOTO \"MTS\" 2 | goto\n"
       "ASSIGN @t0, zero_value | assign-temporary\n"
       "GOTO \"MTF\" 2 | goto\n"
       "ASSIGN @t0, one_value | assign+copy\n"
       "COPY V(x), V(@t0) | copy (in assign+copy)\n"
       "HALT | list-end\n"},
      // An `if` tests a match too: both truth values are read by their tests
      // alone.
      {"/a/ { if ($2 ~ /b/) print }",
       "ELEMENT $$$$, zero_value | element+pop+match+truth-unread | $0 number lent\n"
       "POP slot 0 | pop (in element+pop+match+truth-unread)\n"
       "MATCHOP alias 0, \"a\" | plain (in element+pop+match+truth-unread)\n"
       "GOTO \"PTS\" 0 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t0, zero_value | truth-jump (in element+pop+match+truth-unread)\n"
       "GOTO \"PTF\" 0 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t0, one_value | truth-held (in element+pop+match+truth-unread)\n"
       "EQ V(@t0), zero_value | equal (in element+pop+match+truth-unread)\n"
       "GOTO \"AWK\" 1 | goto (in element+pop+match+truth-unread)\n"
       "ELEMENT $$$$, \"2.000000\" | element+pop+match+truth-unread | $2 text lent\n"
       "POP slot 1 | pop (in element+pop+match+truth-unread)\n"
       "MATCHOP alias 1, \"b\" | plain (in element+pop+match+truth-unread)\n"
       "GOTO \"MTS\" 3 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t0, zero_value | truth-jump (in element+pop+match+truth-unread)\n"
       "GOTO \"MTF\" 3 | goto (in element+pop+match+truth-unread)\n"
       "ASSIGN @t0, one_value | truth-held (in element+pop+match+truth-unread)\n"
       "EQ V(@t0), zero_value | equal (in element+pop+match+truth-unread)\n"
       "GOTO \"TFL\" 2 | goto (in element+pop+match+truth-unread)\n"
       "PUSH marker | print\n"
       "ELEMENT $$$$, zero_value | element+pop+push+call (in print) | $0 number lent\n"
       "POP slot 2 | pop (in print)\n"
       "PUSH alias 2 | plain (in print)\n"
       "CALL print | call (in print)\n"
       "HALT | list-end\n"},
      // The true arm of a pattern's truth value is a held test too, and the
      // action's length takes its temporary; `- 1` after the length, then
      // the update.
      {"NR > 1 { t -= length($2) - 1 }",
       "GT V(NR), \"1.000000\" | ordered+truth\n"
       "GOTO \"RLS\" 0 | goto (in ordered+truth)\n"
       "ASSIGN @t0, zero_value | truth-jump (in ordered+truth)\n"
       "GOTO \"RLX\" 0 | goto (in ordered+truth)\n"
       "ASSIGN @t0, one_value | truth-held+push+element+pop+push+call+assign+arithmetic+update (in "
       "ordered+truth)\n"
       "EQ V(@t0), zero_value | equal (in ordered+truth)\n"
       "GOTO \"AWK\" 1 | goto (in ordered+truth)\n"
       "PUSH marker | push+element+pop+push+call+assign+arithmetic+update\n"
       "ELEMENT $$$$, \"2.000000\" | element+pop+push+call (in "
       "push+element+pop+push+call+assign+arithmetic+update) | $2 text lent\n"
       "POP slot 0 | pop (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "PUSH alias 0 | plain (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "CALL length | call (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+arithmetic (in "
       "push+element+pop+push+call+assign+arithmetic+update)\n"
       "SUB V(@t0), \"1.000000\" | arithmetic (in "
       "push+element+pop+push+call+assign+arithmetic+update)\n"
       "ASSIGN @t1, V(t) | update (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "SUB V(@t1), V(@t0) | arithmetic (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "COPY V(t), V(@t1) | copy (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "HALT | list-end\n"},
      // An if at the start of an action: the held test, the length and the
      // comparison with its tested truth value, one step.
      {"{ if (length($1) > 2) c++ }",
       "ASSIGN @t0, one_value | truth-held+push+element+pop+push+call+assign+truth\n"
       "EQ V(@t0), zero_value | equal (in truth-held+push+element+pop+push+call+assign+truth)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held+push+element+pop+push+call+assign+truth)\n"
       "PUSH marker | push+element+pop+push+call+assign+truth (in "
       "truth-held+push+element+pop+push+call+assign+truth)\n"
       "ELEMENT $$$$, \"1.000000\" | element+pop+push+call (in "
       "truth-held+push+element+pop+push+call+assign+truth) | $1 text lent\n"
       "POP slot 0 | pop (in truth-held+push+element+pop+push+call+assign+truth)\n"
       "PUSH alias 0 | plain (in truth-held+push+element+pop+push+call+assign+truth)\n"
       "CALL length | call (in truth-held+push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t0, V(@@RV@@) | assign-temporary (in "
       "truth-held+push+element+pop+push+call+assign+truth)\n"
       "GT V(@t0), \"2.000000\" | ordered+truth (in "
       "truth-held+push+element+pop+push+call+assign+truth)\n"
       "GOTO \"RLS\" 2 | goto (in truth-held+push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t1, zero_value | truth-jump (in "
       "truth-held+push+element+pop+push+call+assign+truth)\n"
       "GOTO \"RLX\" 2 | goto (in truth-held+push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t1, one_value | truth-held (in "
       "truth-held+push+element+pop+push+call+assign+truth)\n"
       "EQ V(@t1), zero_value | equal (in truth-held+push+element+pop+push+call+assign+truth)\n"
       "GOTO \"TFL\" 1 | goto (in truth-held+push+element+pop+push+call+assign+truth)\n"
       "ASSIGN @t0, V(c) | assign-temporary\n"
       "ADD V(c), one_value | arithmetic\n"
       "HALT | list-end\n"},
      // A product after the length is no sum: the call's step alone.
      {"{ t += length($0) * NF }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "PUSH marker | push+element+pop+push+call\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+call (in push+element+pop+push+call) | $0 "
       "text lent\n"
       "POP slot 0 | pop (in push+element+pop+push+call)\n"
       "PUSH alias 0 | plain (in push+element+pop+push+call)\n"
       "CALL length | call (in push+element+pop+push+call)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+arithmetic\n"
       "MUL V(@t0), V(NF) | arithmetic (in assign+arithmetic)\n"
       "ASSIGN @t1, V(t) | update\n"
       "ADD V(@t1), V(@t0) | arithmetic (in update)\n"
       "COPY V(t), V(@t1) | copy (in update)\n"
       "HALT | list-end\n"},
      // A statement between the held test and the length: the length's
      // step takes the sum and the update without the test.
      {"{ x = 1; t += length($0) + 1 }",
       "ASSIGN @t0, one_value | truth-held\n"
       "EQ V(@t0), zero_value | equal (in truth-held)\n"
       "GOTO \"AWK\" 0 | goto (in truth-held)\n"
       "COPY V(x), \"1.000000\" | copy\n"
       "PUSH marker | push+element+pop+push+call+assign+arithmetic+update\n"
       "ELEMENT $$$$, \"0.000000\" | element+pop+push+call (in "
       "push+element+pop+push+call+assign+arithmetic+update) | $0 text lent\n"
       "POP slot 0 | pop (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "PUSH alias 0 | plain (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "CALL length | call (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "ASSIGN @t0, V(@@RV@@) | assign+arithmetic (in "
       "push+element+pop+push+call+assign+arithmetic+update)\n"
       "ADD V(@t0), \"1.000000\" | arithmetic (in "
       "push+element+pop+push+call+assign+arithmetic+update)\n"
       "ASSIGN @t1, V(t) | update (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "ADD V(@t1), V(@t0) | arithmetic (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "COPY V(t), V(@t1) | copy (in push+element+pop+push+call+assign+arithmetic+update)\n"
       "HALT | list-end\n"},
  };
#if defined(QUIB_PLAIN)
  // The plain machine plans nothing: every instruction takes its plain
  // step, and no field is noted.
  for (const PlannedCase& c : cases) EXPECT_EQ(planned_main_list(c.text), unplanned(c.listing));
#else
  for (const PlannedCase& c : cases) EXPECT_EQ(planned_main_list(c.text), c.listing) << c.text;
#endif
}

}  // namespace
