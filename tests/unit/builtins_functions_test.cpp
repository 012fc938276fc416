// length, split, index, int, substr, the math functions and system.
#include <cstring>
#include <string>
#include <vector>

#include "builtins_fixture.h"
#include "runtime/array.h"
#include "runtime/heap.h"
#include "runtime/limits.h"

using namespace quib;
using quib::testing_support::BuiltinTest;

namespace {

class Functions : public BuiltinTest {
 protected:
  // The elements of an array in list order, and checks their keys 1, 2, ...
  static std::vector<std::string> elements_of(const Symbol* array) {
    std::vector<std::string> out;
    int n = 0;
    // The walk expects ascending keys, so split must leave its elements in the list in the order
    // of the text.
    for (const Assoc* a = first_element(array); a; a = next_element(a)) {
      ++n;
      const Value* key = deref<Value>(a->key);
      EXPECT_EQ(key->number, static_cast<float>(n));
      // A key must carry both forms, the number 1 and the text "1.000000", or a lookup by one of
      // them could not be checked here.
      EXPECT_EQ(std::string(text_of(key)), std::to_string(n) + ".000000");
      out.push_back(text_of(deref<Value>(a->value)));
    }
    return out;
  }
};

}  // namespace

TEST_F(Functions, LengthOfATextAndOfTheRecord) {
  call(builtin_length, {text("abc")});
  EXPECT_EQ(result_text(), "3.000000");
  call(builtin_length, {new_value()});
  EXPECT_EQ(result_number(), 0);
  // With no argument, length measures the element of field_array under zero_value, the record;
  // "hello world" gives 11.
  store_text(array_element(field_array, zero_value), "hello world");
  call(builtin_length, {});
  EXPECT_EQ(result_number(), 11);
}

TEST_F(Functions, SplitCutsAtTheFirstCharacterOfTheSeparator) {
  struct Case {
    const char* text;
    const char* separator;  // null: the default FS
    std::vector<std::string> expected;
  };
  // The default FS treats a run of white space, newline included, as one separator and drops it at
  // both ends. With an explicit separator each occurrence cuts, so "a,b,,c" has an empty third
  // element. An empty separator cuts nowhere.
  const Case cases[] = {
      {"a,b,,c", ",", {"a", "b", "", "c"}},
      {"  x  y ", nullptr, {"x", "y"}},
      {"", ",", {}},
      {" \t \n", nullptr, {}},
      {"a,", ",", {"a"}},            // a separator at the end makes no empty element
      {" a , b", ",", {"a ", "b"}},  // white space before a separator stays
      {",a", ",", {"", "a"}},
      {"a:b;c", ":;", {"a", "b;c"}},
      {"a b", "", {"a b"}},
  };
  // The VALUE the parser passes for an array name: its owner is the array.
  Symbol* array = install_symbol("parts", true);
  Value* holder = symbol_value(array);
  // One array serves all cases, so each call must first drop the elements of the one before: the
  // empty text follows {"x", "y"} and must leave none.
  for (const Case& c : cases) {
    if (c.separator) {
      call(builtin_split, {text(c.text), holder, text(c.separator)});
    } else {
      call(builtin_split, {text(c.text), holder});
    }
    EXPECT_EQ(array->kind, kKindArray);
    EXPECT_EQ(elements_of(array), c.expected) << "split of '" << c.text << "'";
    EXPECT_EQ(result_number(), static_cast<float>(c.expected.size()));
  }
}

TEST_F(Functions, SplitReplacesTheOldElementsAndReadsNumbers) {
  Symbol* array = install_symbol("a", true);
  Value* holder = symbol_value(array);
  call(builtin_split, {text("p q r s"), holder});
  // Two elements replace four; a leftover "r" or "s" would lengthen the list that elements_of
  // returns.
  call(builtin_split, {text("12,x"), holder, text(",")});
  ASSERT_EQ(elements_of(array), (std::vector<std::string>{"12", "x"}));
  // An element that looks numeric gets its number as well as its text, here 12.
  EXPECT_EQ(deref<Value>(first_element(array)->value)->number, 12);
  EXPECT_EQ(result_text(), "2.000000");
}

TEST_F(Functions, SplitElementsReadTheirNumbersAsScanNumberDoes) {
  const std::vector<std::string> texts = {
      "7",        "007",       "-3",        "+4",        "+.5",   "5.", ".",    "-",
      "..5",      "1.2.3",     "99.5",      "1e3",       "0x1A",  "-.", "3.25", "1234567",
      "12345678", "0.0000001", "abc",       "9999999.5", "65536", "",   "-0",   "12a",
      "1 5",      "+",         "-1234567.", "1e5",       "0x10",  "+.", ".5.",  "5..",
      "00000001", "0000000.1", "-0000001",  "1.",
  };
  // Elements of every length class, split again and again: the later
  // splits take the parked elements of the ones before.
  Symbol* array = install_symbol("a", true);
  Value* holder = symbol_value(array);
  for (int round = 0; round < 3; ++round) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
      joined += texts[(i + round) % texts.size()] + ",";
    }
    call(builtin_split, {text(joined.c_str()), holder, text(",")});
    reclaim_retired_elements();
    size_t i = 0;
    for (const Assoc* a = first_element(array); a; a = next_element(a), ++i) {
      const std::string& t = texts[(i + round) % texts.size()];
      Value* expected = new_value();
      store_text(expected, t.c_str());
      scan_number(expected);
      const Value* got = deref<Value>(a->value);
      ASSERT_EQ(text_of(got), t);
      EXPECT_EQ(value_looks_numeric(got), value_looks_numeric(expected)) << t;
      EXPECT_EQ(std::memcmp(&got->number, &expected->number, sizeof(float)), 0) << t;
    }
    EXPECT_EQ(i, texts.size());
  }
  // Separators that are digits or a period: in the text being split, an
  // element is followed by a byte that would continue its number.
  struct Cut {
    const char* text;
    const char* separator;
    std::vector<std::string> elements;
  };
  const Cut cuts[] = {
      {"125125", "5", {"12", "12"}},
      {"1.5.25", ".", {"1", "5", "25"}},
      {"12.5012.5", "0", {"12.5", "12.5"}},
      {"-3.9-3.", "9", {"-3.", "-3."}},
  };
  for (const Cut& c : cuts) {
    // The first split makes new elements, the next ones rewrite them.
    for (int round = 0; round < 2; ++round) {
      call(builtin_split, {text(c.text), holder, text(c.separator)});
      reclaim_retired_elements();
      size_t i = 0;
      for (const Assoc* a = first_element(array); a; a = next_element(a), ++i) {
        ASSERT_LT(i, c.elements.size()) << c.text;
        const std::string& t = c.elements[i];
        Value* expected = new_value();
        store_text(expected, t.c_str());
        scan_number(expected);
        const Value* got = deref<Value>(a->value);
        ASSERT_EQ(text_of(got), t) << c.text;
        EXPECT_EQ(value_looks_numeric(got), value_looks_numeric(expected)) << c.text;
        EXPECT_EQ(std::memcmp(&got->number, &expected->number, sizeof(float)), 0) << c.text;
      }
      EXPECT_EQ(i, c.elements.size()) << c.text;
    }
  }
}

TEST_F(Functions, SplitKeepsElementsLongerThan511Characters) {
  Symbol* array = install_symbol("a", true);
  std::string long_text(600, 'z');
  call(builtin_split, {text((long_text + ",b").c_str()), symbol_value(array), text(",")});
  EXPECT_EQ(elements_of(array), (std::vector<std::string>{long_text, "b"}));
}

namespace {

// A heap filled to its ceiling with blocks of 8, 12 and 16 bytes, laid out
// in that order again and again; while none is given back, every request
// fails.
struct FilledHeap {
  std::vector<Ref> blocks[3];  // by size: 8, 12, 16
  FilledHeap() {
    while (true) {
      const Ref taken[3] = {heap_alloc_text(4), heap_alloc_text(8), heap_alloc_text(12)};
      for (int c = 0; c < 3; ++c) {
        if (taken[c]) blocks[c].push_back(taken[c]);
      }
      if (!taken[0] || !taken[1] || !taken[2]) break;
    }
    while (const Ref b = heap_alloc_text(4)) blocks[0].push_back(b);
  }
  // Gives back blocks of the sizes whose bits (1: 8, 2: 12, 4: 16) are in
  // `sizes`, of the runs `from` to `to`: one a run, and no two side by side,
  // so that merging the free blocks leaves each as it is.
  void give_back(size_t from, size_t to, unsigned sizes) {
    for (size_t run = from; run < to; ++run) {
      const size_t c = run % 4;
      if (c < 3 && (sizes >> c & 1)) heap_free_text(blocks[c][run]);
    }
  }
};

// An element given back as the plain machine gives a parked one back
// before it makes the element in its place: the ASSOC, its key's text, the
// key, its value's text, the value.
void give_back_backwards(Ref a) {
  const Assoc element = *deref<Assoc>(a);
  heap_free_block(a);
  heap_free_block(deref<Value>(element.key)->text);
  heap_free_block(element.key);
  heap_free_block(deref<Value>(element.value)->text);
  heap_free_block(element.value);
}

void split_into(Symbol* array, const std::vector<std::string>& texts) {
  SplitList list(array);
  for (const std::string& t : texts) list.append(t.data(), t.size());
  list.finish();
}

}  // namespace

// A split that meets the array's parked list leaves the heap that giving
// back each parked element just before its successor is made leaves, byte
// for byte, so both machines run out of heap at the same request. The
// parked elements are made either on a heap with free blocks of their exact
// sizes or on a full one that gives them larger blocks, cut from the next
// size up with too little left over to split off.
TEST_F(Functions, SplitLeavesTheHeapAsGivingBackEachParkedElementDoes) {
  struct Case {
    std::vector<std::string> parked, next;
    bool larger_blocks;
  };
  const Case cases[] = {
      {{"a", "bb", "7"}, {"c", "dd", "8"}, false},
      {{"a", "bb", "7"}, {"c", "dd", "8"}, true},
      {{"a", "bb", "7"}, {"c", "dd", "8", "e", "-1"}, true},
      {{"a", "bb", "7", "q"}, {"c"}, false},
      {{"abcd", "7"}, {"wxyz", "8"}, true},
      // An element of another size in the middle, and keys of two digits.
      {{"a", "bb", "7", "q"}, {"c", "ddddddddd", "8", "r"}, false},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
       {"m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w"},
       false},
  };
  constexpr uint32_t kValueBlock = heap_detail::needed_size(sizeof(Value));
  for (const Case& c : cases) {
    std::vector<uint8_t> heaps[3];
    uint32_t in_use[3];
    for (int side = 0; side < 3; ++side) {
      heap_release();
      SetUp();
      Symbol* array = install_symbol("a", true);
      FilledHeap filled;
      // Without free blocks of 12 bytes, the VALUEs take blocks of 16.
      filled.give_back(0, 120, c.larger_blocks ? 1 | 4 : 1 | 2 | 4);
      split_into(array, c.parked);
      std::vector<Ref> parked;
      for (const Assoc* a = first_element(array); a; a = next_element(a)) {
        parked.push_back(ref_of(a));
      }
      ASSERT_EQ(heap_detail::size_word(first_element(array)->value) != kValueBlock,
                c.larger_blocks);
      filled.give_back(120, 200, 1 | 2 | 4);
      split_into(array, {"x"});
      reclaim_retired_elements();  // the first list is parked
      filled.give_back(200, 440, 1 | 2 | 4);
      if (side == 0) {
        split_into(array, c.next);
      } else if (side == 2) {
        // The whole text cut at once, as split cuts it.
        std::string joined;
        for (const std::string& t : c.next) joined += t + ",";
        EXPECT_EQ(SplitList(array).fill(joined.c_str(), joined.c_str() + joined.size() + 1, ','),
                  static_cast<int>(c.next.size()));
      } else {
        // The parked list is forgotten, its blocks still taken, and given
        // back by hand.
        forget_array_indexes();
        SplitList list(array);
        for (size_t i = 0; i < c.next.size(); ++i) {
          if (i < parked.size()) give_back_backwards(parked[i]);
          list.append(c.next[i].data(), c.next[i].size());
        }
        for (size_t i = c.next.size(); i < parked.size(); ++i) give_back_backwards(parked[i]);
        list.finish();
      }
      reclaim_retired_elements();
      EXPECT_EQ(elements_of(array), c.next);
      heaps[side].assign(heap_base, heap_base + kHeapCeiling);
      in_use[side] = heap_bytes_in_use();
    }
    const std::string what = c.parked[0] + " .. " + c.next.back() +
                             (c.larger_blocks ? ", larger blocks" : ", exact blocks");
    EXPECT_TRUE(heaps[0] == heaps[1]) << what;
    EXPECT_EQ(in_use[0], in_use[1]) << what;
    EXPECT_TRUE(heaps[2] == heaps[1]) << what << ", cut at once";
    EXPECT_EQ(in_use[2], in_use[1]) << what << ", cut at once";
  }
}

namespace {
// The bytes of the blocks an element list takes: each element's ASSOC, key,
// key text, value and value text.
uint32_t list_bytes(const Symbol* array) {
  uint32_t bytes = 0;
  for (const Assoc* a = first_element(array); a; a = next_element(a)) {
    const Value* key = deref<Value>(a->key);
    const Value* cell = deref<Value>(a->value);
    for (Ref block : {ref_of(a), a->key, key->text, a->value, cell->text}) {
      if (block) bytes += heap_detail::size_word(block);
    }
  }
  return bytes;
}
}  // namespace

// Between two runs, the list an array retired last is kept for its next
// split, and a list kept before that no split took back is given back;
// the next split takes the kept list's blocks.
TEST_F(Functions, ReclaimKeepsTheLastRetiredListAndGivesBackTheOneBefore) {
  Symbol* array = install_symbol("a", true);
  const auto fill = [array](const char* text) {
    SplitList(array).fill(text, text + std::strlen(text) + 1, ' ');
  };
  const uint32_t start = heap_bytes_in_use();
  fill("p q");
  const uint32_t first = list_bytes(array);
  fill("rr ss tt");  // the first list retired
  const uint32_t second = list_bytes(array);
  reclaim_retired_elements();
  EXPECT_EQ(heap_bytes_in_use(), start + first + second);
  // The kept list's first element is rewritten, its second given back.
  fill("u");
  const uint32_t third = list_bytes(array);
  EXPECT_EQ(heap_bytes_in_use(), start + second + third);
  reclaim_retired_elements();  // the second list kept
  EXPECT_EQ(heap_bytes_in_use(), start + second + third);
  // Retired without a split: the second list, not taken, goes back.
  retire_elements(array);
  reclaim_retired_elements();
  EXPECT_EQ(heap_bytes_in_use(), start + third);
  fill("v ww");
  EXPECT_EQ(elements_of(array), (std::vector<std::string>{"v", "ww"}));
  EXPECT_EQ(heap_bytes_in_use(), start + list_bytes(array));
}

TEST_F(Functions, IndexIsZeroBasedAndZeroForNoMatch) {
  struct Case {
    const char* s;
    const char* t;
    float expected;
  };
  // Positions count from 0, so a match at the very start ("h") and no match ("z") both give 0 and
  // cannot be told apart.
  const Case cases[] = {{"hello", "l", 2},
                        {"hello", "h", 0},
                        {"hello", "z", 0},
                        {"hello", "", 0},
                        {"abcabc", "ca", 2}};
  for (const Case& c : cases) {
    call(builtin_index, {text(c.s), text(c.t)});
    EXPECT_EQ(result_number(), c.expected) << c.s << " / " << c.t;
  }
}

TEST_F(Functions, IntWritesA16BitDecimalText) {
  struct Case {
    Value* x;
    const char* text;
    float number;
  };
  // The fraction is cut towards zero, then the low 16 bits are read as signed: 70000 - 65536 is
  // 4464, and 32768 becomes -32768. The text has no decimals, except for a non-numeric argument,
  // which gives "0.000000".
  const Case cases[] = {{number(3.9f), "3", 3},        {number(-3.9f), "-3", -3},
                        {number(70000), "4464", 4464}, {number(32768), "-32768", -32768},
                        {text("abc"), "0.000000", 0},  {number(1e20f), "0", 0}};
  for (const Case& c : cases) {
    call(builtin_int, {c.x});
    EXPECT_EQ(result_text(), c.text);
    EXPECT_EQ(result_number(), c.number);
  }
}

TEST_F(Functions, Substr) {
  struct Case {
    std::vector<const char*> args;  // s, m and maybe n, as program texts
    const char* expected;
  };
  // Positions count from 1 and fractions are cut, so 2.9 and 2.9 mean two characters from the
  // second. A length of 0 gives the empty text, but a negative one runs to the end. Raising a
  // start below 1 does not shorten the length: 0 and 2 give "he", not "h".
  const Case cases[] = {
      {{"hello", "2"}, "ello"},
      {{"hello", "2", "3"}, "ell"},
      {{"hello", "2", "0"}, ""},
      {{"hello", "2", "-1"}, "ello"},
      {{"hello", "1", "100"}, "hello"},
      {{"hello", "2.9", "2.9"}, "el"},
      // A start below 1 counts as 1; one past the end gives the empty text.
      {{"hello", "0"}, "hello"},
      {{"hello", "0", "2"}, "he"},
      {{"hello", "-5", "3"}, "hel"},
      {{"hello", "6"}, ""},
      {{"hello", "10", "2"}, ""},
      // A non-numeric m or n gives s.
      {{"hello", "x"}, "hello"},
      {{"hello", "2", "y"}, "hello"},
  };
  for (const Case& c : cases) {
    // The number of arguments varies by case, so they are pushed here rather than through call,
    // which takes a fixed list.
    push_entry(kArgumentMarker);
    for (const char* a : c.args) push_entry(ref_of(text(a)));
    builtin_substr();
    EXPECT_EQ(eval_depth, 0);
    EXPECT_EQ(result_text(), c.expected) << c.args[0] << " from " << c.args[1];
  }
}

TEST_F(Functions, SubstrReadsTheNumberOfANumericResult) {
  call(builtin_substr, {text("12345"), text("2"), text("2")});
  EXPECT_EQ(result_text(), "23");
  EXPECT_EQ(result_number(), 23);
  // A non-numeric m copies s whole, its missing text included.
  store_text(rv_value(), "old");
  call(builtin_substr, {new_value(), text("x")});
  // The "old" stored before the call would still be there if the call left the result untouched.
  EXPECT_FALSE(has_text(rv_value()));
}

TEST_F(Functions, MathFunctionsGiveZeroForNonNumericArguments) {
  call(builtin_cos, {number(0)});
  EXPECT_EQ(result_text(), "1.000000");
  call(builtin_exp, {number(1)});
  EXPECT_EQ(result_text(), "2.718282");
  call(builtin_log, {number(1)});
  EXPECT_EQ(result_text(), "0.000000");
  call(builtin_sin, {text("1.5707963")});
  EXPECT_EQ(result_text(), "1.000000");
  // The logarithm of 0 is not 0, so the non-numeric argument must be caught before the function is
  // applied.
  call(builtin_log, {text("abc")});
  EXPECT_EQ(result_text(), "0.000000");
}

TEST_F(Functions, SystemReturnsTheExitStatus) {
  call(builtin_system, {});
  EXPECT_EQ(result_number(), -1);
  call(builtin_system, {text("exit 3")});
  EXPECT_EQ(result_number(), 3);
#if defined(_WIN32)
  call(builtin_system, {text("rem")});
  EXPECT_EQ(result_text(), "0.000000");
  // An exit code that is 0 in its low 16 bits: never reported as success.
  call(builtin_system, {text("exit 65536")});
  EXPECT_EQ(result_number(), -1);
#else
  call(builtin_system, {text("true")});
  EXPECT_EQ(result_text(), "0.000000");
  // Killed by a signal: never reported as success.
  call(builtin_system, {text("kill -9 $$")});
  EXPECT_EQ(result_number(), 128 + 9);
#endif
}

TEST_F(Functions, SystemOutputComesAfterWhatWasPrintedBefore) {
  ::testing::internal::CaptureStdout();
  // The text may still sit in the stdio buffer while the command writes straight to the
  // descriptor, so system has to flush before it starts the command. Without that, "command" could
  // come first.
  call(builtin_printf, {text("before\\n")});
  call(builtin_system, {text("echo command")});
  call(builtin_printf, {text("after\\n")});
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "before\ncommand\nafter\n");
}
