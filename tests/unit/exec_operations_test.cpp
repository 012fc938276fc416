// The value-level operations, each run as a one-instruction list:
// arithmetic, concatenation, assignment, comparisons and the array steps.
#include <string>

#include "exec/operations.h"
#include "exec_fixture.h"
#include "regex/regex.h"

using namespace quib;
using namespace quib::exec_test;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

class Operations : public ExecTest {};

// nullptr stands for a VALUE that was never given a text.
Value* operand(const char* text) { return text ? constant(text) : new_value(); }

// Runs `opcode a, b` and returns a.
Value* run_binary(uint16_t opcode, Value* a, Value* b) {
  // emit appends, and run_main starts at the head, so operations emitted earlier in the same test
  // run again. Check a result before the next call, or start a new list first.
  emit(opcode, op_value(a), op_value(b));
  run_main();
  return a;
}

// Two operand texts and the exact text the operation must leave in a. The cases that divide by
// zero leave result empty, since those runs do not come back.
struct ArithmeticCase {
  uint16_t opcode;
  const char* a;
  const char* b;
  const char* result;
};

TEST_F(Operations, ArithmeticTable) {
  // Remainder and bit operations work on signed 16-bit integers: 65535 reads as -1, and 32767 ^ -1
  // gives -32768. Fractions are cut first, so -1.5 & 255 is -1 & 255 = 255. The remainder takes
  // the sign of the left operand. Single precision has no 16777217, so adding 1 to 16777216
  // changes nothing.
  const ArithmeticCase cases[] = {
      {ADD, "1", "1", "2.000000"},
      {SUB, "10", "4", "6.000000"},
      {MUL, "2.5", "4", "10.000000"},
      {DIV, "7", "2", "3.500000"},
      {ADD, "16777216", "1", "16777216.000000"},  // single precision
      {ADD, "+5", "1", "6.000000"},
      {ADD, "abc", "1", "0.000000"},  // not numeric: zero, no error
      {MUL, "3x", "2", "0.000000"},
      {ADD, " 1", "1", "0.000000"},  // a leading blank is not numeric
      {ADD, "1", "", "0.000000"},    // nor is the empty text
      {ADD, nullptr, "2", "2.000000"},
      {MOD, "7", "3", "1.000000"},
      {MOD, "-7", "3", "-1.000000"},
      {MOD, "7", "-3", "1.000000"},
      {MOD, "7.9", "3", "1.000000"},    // truncation before the remainder
      {MOD, "70000", "7", "5.000000"},  // 70000 keeps its low 16 bits: 4464
      {MOD, "-32768", "-1", "0.000000"},
      {MOD, "100000000000000000000", "7", "0.000000"},  // far beyond 16 bits
      {BITAND, "5", "3", "1.000000"},
      {BITOR, "5", "3", "7.000000"},
      {BITXOR, "5", "3", "6.000000"},
      {BITAND, "-1", "255", "255.000000"},
      {BITAND, "-1.5", "255", "255.000000"},
      {BITOR, "65535", "0", "-1.000000"},
      {BITXOR, "32767", "-1", "-32768.000000"},
  };
  for (const ArithmeticCase& c : cases) {
    Value* a = run_binary(c.opcode, operand(c.a), operand(c.b));
    EXPECT_STREQ(text_of(a), c.result)
        << opcode_name(c.opcode) << " " << (c.a ? c.a : "(none)") << ", " << c.b;
    float expected = 0;
    // The number is checked apart from the text, because an operation has to update both and keep
    // them in step.
    scan_float(c.result, &expected);
    EXPECT_EQ(a->number, expected) << opcode_name(c.opcode) << " " << c.b;
  }
}

TEST_F(Operations, NonNumericOperandGivesACopyOfZero) {
  Value* a = constant("5");
  run_binary(ADD, a, constant("x"));
  EXPECT_STREQ(text_of(a), "0.000000");
  EXPECT_EQ(a->number, 0.0f);
  // With a shared text, a write in place to a would also change zero_value, which other code
  // compares with and copies from.
  EXPECT_NE(a->text, zero_value->text);  // a copy, not the shared text
}

TEST_F(Operations, OperandWithoutTextIsGivenZeroFirst) {
  Value* never_assigned = variable_value("y");
  Value* a = run_binary(SUB, constant("3"), never_assigned);
  EXPECT_STREQ(text_of(a), "3.000000");
  // Arithmetic writes to its right operand here: a variable without text comes out holding
  // "0.000000". Comparisons do not do this.
  EXPECT_STREQ(text_of(never_assigned), "0.000000");
  EXPECT_EQ(never_assigned->number, 0.0f);
}

TEST_F(Operations, DivisionAndRemainderByZeroEndTheRun) {
  const ArithmeticCase cases[] = {
      {DIV, "1", "0", ""},     {DIV, "0", "-0", ""},
      {MOD, "5", "0", ""},     {MOD, "5", "0.5", ""},  // truncates to 0
      {MOD, "1", "65536", ""},                         // its low 16 bits are 0
  };
  for (const ArithmeticCase& c : cases) {
    // The operation is emitted inside the child process, so the list here stays empty and each
    // case starts afresh.
    EXPECT_EXIT(run_binary(c.opcode, constant(c.a), constant(c.b)), ExitedWithCode(2),
                HasSubstr("AWKEXC02E division by zero\n"))
        << opcode_name(c.opcode) << " " << c.a << ", " << c.b;
  }
}

TEST_F(Operations, ConcatKeepsOrScansTheNumber) {
  // The joined text "12" looks numeric, so its number is scanned anew and becomes 12.
  Value* twelve = run_binary(CONCAT, constant("1"), constant("2"));
  EXPECT_STREQ(text_of(twelve), "12");
  EXPECT_EQ(twelve->number, 12.0f);

  Value* a = constant("a");
  // The 7 is planted so that a kept number can be told from a scanned one: "a1" is not numeric,
  // and the old number has to stay.
  a->number = 7;
  run_binary(CONCAT, a, constant("1"));
  EXPECT_STREQ(text_of(a), "a1");
  EXPECT_EQ(a->number, 7.0f);
}

TEST_F(Operations, ConcatReadsAMissingTextAsEmptyAndHasNoLengthLimit) {
  Value* a = run_binary(CONCAT, new_value(), constant("x"));
  EXPECT_STREQ(text_of(a), "x");

  const std::string half(700, 'z');
  Value* b = constant(half.c_str());
  // Source and target are the same VALUE, so the old text must still be readable while the joined
  // one is built. The final length is 700 + 700 + 1 = 1401 characters.
  emit(CONCAT, op_value(b), op_value(b));  // an operand concatenated with itself
  emit(CONCAT, op_value(b), op_value(constant("!")));
  run_main();
  EXPECT_EQ(text_of(b), half + half + "!");
}

TEST_F(Operations, AssignValueCopiesTextAndNumberButNotTheOwner) {
  Value* target = variable_value("t");
  Value* source = constant("3.5");
  assign_value(target, source);
  EXPECT_STREQ(text_of(target), "3.5");
  EXPECT_EQ(target->number, 3.5f);
  // The owner leads from a VALUE back to its symbol, and release_operand relies on it. Copying it
  // would make the target claim another symbol, or none.
  EXPECT_EQ(target->owner, ref_of(lookup_symbol("t")));
  EXPECT_NE(target->text, source->text);

  assign_value(target, new_value());  // a source without text
  // A source without text takes the text away from the target but leaves its number at 3.5, so the
  // number alone does not tell whether a value is set.
  EXPECT_FALSE(has_text(target));
  EXPECT_EQ(target->number, 3.5f);
}

TEST_F(Operations, AssignWritesTheVariableOfItsSymbolAndCopyItsValue) {
  Symbol* t = variable("t");
  // ASSIGN names a symbol and writes to the VALUE behind it, while COPY is given the VALUE itself;
  // both end in the same copy of text and number.
  emit(ASSIGN, op_symbol(t), op_value(constant("hello")));
  Value* c = variable_value("c");
  emit(COPY, op_value(c), op_value(symbol_value(t)));
  run_main();
  EXPECT_STREQ(text_of(symbol_value(t)), "hello");
  EXPECT_STREQ(text_of(c), "hello");
}

TEST_F(Operations, ArraysAndMissingValuesAreNeverWrittenAsVariables) {
  Symbol* a = array("a");
  array_element(a, constant("k"));  // a's target is now an element list
  emit(ASSIGN, op_symbol(a), op_value(one_value));
  EXPECT_EXIT(run_main(), ExitedWithCode(2), HasSubstr(kMsgArrayTypeMismatch));

  // An array name used as a scalar is translated into a null VALUE operand.
  Instruction* copy = emission_tail;
  emit(COPY, op_value(nullptr), op_value(one_value));
  // The run starts at the COPY, because the ASSIGN at the head of the main list would fail first
  // with the same message.
  EXPECT_EXIT(run_list(copy), ExitedWithCode(2), HasSubstr(kMsgArrayTypeMismatch));
}

struct ComparisonCase {
  uint16_t opcode;
  const char* a;
  const char* b;
  int flag;
};

TEST_F(Operations, ComparisonTable) {
  // When both operands look numeric their numbers decide, so 10 is above 9 although its text would
  // sort below. Otherwise only equality of the texts counts: EQ and NE work, and an ordering gives
  // 0 even for GE on equal texts.
  const ComparisonCase cases[] = {
      {LT, "10", "9", 0},  // numbers, not texts
      {GT, "10", "9", 1},
      {GE, "2", "2.0", 1},
      {LE, "3", "2", 0},
      {EQ, "1.0", "1", 1},
      {NE, "1.0", "1", 0},
      {EQ, "abc", "abc", 1},
      {NE, "abc", "ABC", 1},
      {EQ, "abc", "abcd", 0},
      {LT, "abc", "abd", 0},  // texts are never ordered
      {GT, "abc", "abd", 0},
      {GE, "abc", "abc", 0},
      {LT, "1", "x", 0},
      {EQ, "", "0.000000", 0},  // the empty text is not numeric
      {EQ, nullptr, "", 1},     // no text reads as the empty text
      {EQ, nullptr, "0.000000", 0},
      {NE, "-0", "0", 0},
  };
  for (const ComparisonCase& c : cases) {
    // A false comparison skips the instruction behind it. In one growing list the next case could
    // be passed over and leave the old flag to be checked, so each case gets its own list. Head
    // and tail must both move to the new HALT.
    emission_tail = main_head = new_instruction();
    run_binary(c.opcode, operand(c.a), operand(c.b));
    EXPECT_EQ(condition_flag, c.flag)
        << opcode_name(c.opcode) << " " << (c.a ? c.a : "(none)") << ", " << c.b;
  }
}

TEST_F(Operations, ComparisonsLeaveTheirOperandsAlone) {
  Value* a = new_value();
  run_binary(LT, a, constant("1"));
  EXPECT_FALSE(has_text(a));
}

// A compiled pattern held as a VALUE's text, as the translator stores it.
Value* compiled(const char* pattern) {
  Value* v = new_value();
  // MATCHOP takes the pattern in compiled form from the text of its second operand, so the source
  // pattern cannot be passed as a plain constant.
  store_text(v, compile_regex(pattern));
  return v;
}

TEST_F(Operations, MatchTestsTheSubjectAgainstTheCompiledPattern) {
  const struct {
    const char* subject;  // nullptr: a value never assigned
    const char* pattern;
    int flag;
  } cases[] = {{"abc", "b", 1}, {"abc", "x", 0}, {"abc", "^b", 0}, {nullptr, "a", 0}};
  for (const auto& c : cases) {
    emission_tail = main_head = new_instruction();
    emit(MATCHOP, op_value(operand(c.subject)), op_value(compiled(c.pattern)));
    run_main();
    EXPECT_EQ(condition_flag, c.flag) << (c.subject ? c.subject : "(none)") << " ~ " << c.pattern;
  }
}

TEST_F(Operations, MemberComparesNumbersWhenTheSubscriptLooksNumeric) {
  Symbol* a = array("a");
  array_element(a, constant("1"));
  array_element(a, constant("abc"));
  // A numeric subscript is compared with the number of each key: 1.0 finds "1", and 0 finds "abc".
  // A subscript that is not numeric is compared by text, so "ab" and the empty text find nothing.
  struct {
    const char* subscript;
    int flag;  // 0: found
  } cases[] = {{"1.0", 0}, {"1", 0}, {"0", 0} /* abc's number is 0 */, {"abc", 0}, {"ab", 1},
               {"2", 1},   {"", 1}};
  for (const auto& c : cases) {
    emission_tail = main_head = new_instruction();
    emit(MEMBER, op_value(constant(c.subscript)), op_symbol(a));
    run_main();
    EXPECT_EQ(condition_flag, c.flag) << c.subscript;
  }
  // ELEMENT matches by text alone, so 1.0 makes a second element.
  array_element(a, constant("1.0"));
  int count = 0;
  // The elements are "1", "abc" and the new "1.0", although MEMBER would have found 1.0 already.
  for (Assoc* e = first_element(a); e; e = next_element(e)) ++count;
  EXPECT_EQ(count, 3);
}

TEST_F(Operations, MemberOfAnEmptyArrayOrANonArrayIsAbsent) {
  Symbol* scalar = variable("s");
  // The text equals the subscript looked for, so only the kind of the symbol can make the answer
  // absent. MEMBER reports a non-array through the flag, where ELEMENT ends the run.
  store_text(symbol_value(scalar), "1");
  for (Symbol* s : {array("empty"), scalar}) {
    emission_tail = main_head = new_instruction();
    emit(MEMBER, op_value(constant("1")), op_symbol(s));
    run_main();
    EXPECT_EQ(condition_flag, 1) << symbol_name(s);
  }
}

TEST_F(Operations, ElementPushesTheCellOfTheKeyAndRejectsNonArrays) {
  Symbol* a = array("a");
  emit(ELEMENT, op_symbol(a), op_value(constant("k")));
  emit(ELEMENT, op_symbol(a), op_value(constant("k")));
  run_main();
  ASSERT_EQ(eval_depth, 2);
  // Both steps push the same reference, so the second use of a key finds the cell made by the
  // first.
  EXPECT_EQ(eval_stack[0], eval_stack[1]);
  EXPECT_EQ(entry_value(eval_stack[0]), array_element(a, constant("k")));

  // Taken before the emit, this is the instruction that becomes the faulty ELEMENT; running from
  // here leaves out the two good ones.
  Instruction* bad = emission_tail;
  emit(ELEMENT, op_symbol(variable("v")), op_value(constant("k")));
  EXPECT_EXIT(run_list(bad), ExitedWithCode(2), HasSubstr(kMsgArrayTypeMismatch));
}

TEST_F(Operations, FirstKeyCopiesTheKeyOrReportsAnEmptyArray) {
  Symbol* k = variable("k");
  store_text(symbol_value(k), "before");
  emit(FIRSTKEY, op_symbol(k), op_symbol(array("empty")));
  run_main();
  EXPECT_EQ(condition_flag, 1);
  // With no key to copy, the loop variable keeps what it held before the loop.
  EXPECT_STREQ(text_of(symbol_value(k)), "before");
  EXPECT_EQ(for_in_iterator, nullptr);

  Symbol* a = array("a");
  array_element(a, number(3));
  // A new list keeps the FIRSTKEY over the empty array from running a second time.
  emission_tail = main_head = new_instruction();
  emit(FIRSTKEY, op_symbol(k), op_symbol(a));
  run_main();
  EXPECT_EQ(condition_flag, 0);
  EXPECT_STREQ(text_of(symbol_value(k)), "3.000000");
  // The key's number is copied along with its text, so the loop variable can be used in arithmetic
  // at once.
  EXPECT_EQ(symbol_value(k)->number, 3.0f);
  EXPECT_EQ(for_in_iterator, first_element(a));
}

TEST_F(Operations, ForInStepsRejectWrongKindsOfSymbol) {
  Symbol* a = array("a");
  array_element(a, constant("x"));
  emit(FIRSTKEY, op_symbol(variable("k")), op_symbol(variable("notarray")));
  EXPECT_EXIT(run_main(), ExitedWithCode(2), HasSubstr("AWKARR01E expected array\n"));

  // The loop variable's target is written as a VALUE: it must not be an array.
  emission_tail = main_head = new_instruction();
  emit(FIRSTKEY, op_symbol(array("b")), op_symbol(a));
  // The element gives b an element list as its target. Storing the key there as a VALUE would
  // overwrite that list, so the step has to end the run instead.
  array_element(lookup_symbol("b"), constant("y"));
  EXPECT_EXIT(run_main(), ExitedWithCode(2), HasSubstr(kMsgArrayTypeMismatch));
}

}  // namespace
