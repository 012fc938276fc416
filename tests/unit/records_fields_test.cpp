// The field array: its 100 elements, splitting by the characters of FS,
// the field limit, the order guard, and clearing up to NF.
#include <cmath>
#include <limits>

#include "records_fixture.h"

using namespace quib;
using quib_test::Records;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Walks the array from its first element and expects keys 0 to 99 in rising order, as number and
// as text, with values that have no text yet. Splitting and clearing rely on this order, and the
// final element alone is checked for its last mark.
TEST_F(Records, FieldArrayHoldsHundredElementsInOrder) {
  int position = 0;
  const Assoc* last = nullptr;
  for (const Assoc* a = first_element(field_array); a; a = next_element(a), ++position) {
    char key[32];
    std::snprintf(key, sizeof key, "%d.000000", position);
    EXPECT_STREQ(text_of(deref<Value>(a->key)), key);
    EXPECT_EQ(deref<Value>(a->key)->number, static_cast<float>(position));
    EXPECT_FALSE(has_text(deref<Value>(a->value)));
    EXPECT_EQ(a->owner, ref_of(field_array));
    last = a;
  }
  EXPECT_EQ(position, 100);
  EXPECT_EQ(last->last, 1);
}

struct SplitCase {
  const char* what;
  const char* fs;
  const char* record;
  std::vector<std::string> fields;
};

const SplitCase kSplitCases[] = {
    {"blanks and tabs at both ends and between", " \t", " \t a  b c\t ", {"a", "b", "c"}},
    {"no empty field between separators", ",", "a,,b", {"a", "b"}},
    {"leading and trailing separators make no field", ",", ",a,", {"a"}},
    {"FS is a set of characters", ":;", "a:b;c", {"a", "b", "c"}},
    {"FS two characters is not a string", ":;", "a;:b", {"a", "b"}},
    {"empty FS: the whole record is field 1", "", "a b,c", {"a b,c"}},
    {"empty FS and empty record: no field", "", "", {}},
    {"blanks only: no field", " \t", "  \t ", {}},
    {"newline is not a separator by default", " \t", "a\tb", {"a", "b"}},
};

// A run of separators counts as one, so "a,,b" gives two fields and NF = 2. FS is set before the
// record is read, and the fields are cleared before the next case so that no text carries over.
TEST_F(Records, SplitsByTheCharactersOfFs) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.what);
    set_fs(c.fs);
    open_text(std::string(c.record) + "\n");
    ASSERT_EQ(next_record(), 0);
    EXPECT_THAT(fields_of_record(), ElementsAreArray(c.fields));
    EXPECT_EQ(variable("NF")->number, static_cast<float>(c.fields.size()));
    clear_fields();
  }
}

TEST_F(Records, FsWithoutTextLeavesTheWholeRecord) {
  release_text(variable("FS"));
  open_text("a b\n");
  ASSERT_EQ(next_record(), 0);
  EXPECT_THAT(fields_of_record(), ElementsAre("a b"));
}

TEST_F(Records, ParagraphFieldsKeepTheirNewlines) {
  set_rs("");
  open_text("a b\nc\n\n");
  ASSERT_EQ(next_record(), 0);
  // Blank and tab are the separators here, so the newlines, even the two that end the paragraph,
  // stay in $2. With newline in FS below they separate, and the trailing ones make no field.
  EXPECT_THAT(fields_of_record(), ElementsAre("a", "b\nc\n\n"));
  set_fs(" \n");
  open_text("a b\nc\n\n");
  ASSERT_EQ(next_record(), 0);
  EXPECT_THAT(fields_of_record(), ElementsAre("a", "b", "c"));
}

TEST_F(Records, FieldNumbersAreScannedAndOthersKeepTheOldNumber) {
  open_text("7 x\nabc 3.5\n");
  ASSERT_EQ(next_record(), 0);
  EXPECT_EQ(field(1)->number, 7.0f);
  clear_fields();
  ASSERT_EQ(next_record(), 0);
  EXPECT_EQ(field(1)->number, 7.0f);  // "abc" does not look numeric
  EXPECT_EQ(field(2)->number, 3.5f);
}

std::string numbered_fields(int count) {
  std::string record;
  // The blank after the last number is harmless, as a trailing separator makes no field.
  for (int i = 1; i <= count; ++i) record += std::to_string(i) + " ";
  return record;
}

// 99 is the highest field number because element 0 of the hundred holds the record itself.
TEST_F(Records, NinetyNineFieldsAreAccepted) {
  open_text(numbered_fields(99) + "\n");
  ASSERT_EQ(next_record(), 0);
  EXPECT_EQ(text_of_variable("NF"), "99.000000");
  EXPECT_STREQ(text_of(field(99)), "99");
}

TEST_F(Records, HundredthFieldEndsTheRun) {
  EXPECT_EXIT(
      {
        open_text(numbered_fields(100) + "\n");
        next_record();
      },
      ExitedWithCode(2), HasSubstr("AWKRUN99E No. fields exceeds maximum 99\n"));
}

TEST_F(Records, FieldOutOfOrderIsReported) {
  // Two steps from element 0 lead to the key of $2. Changing it to 7 makes the guard report the
  // wanted number 2, the number found, the record and the field's text.
  Assoc* second = next_element(next_element(first_element(field_array)));
  set_number(deref<Value>(second->key), 7);
  EXPECT_EXIT(
      {
        open_text("a b c\n");
        next_record();
        field(2);  // a field is found, and its order checked, before its first use
      },
      ExitedWithCode(2), HasSubstr("AWKRUN15E mismatch 2.000000 7.000000 a b c ## b\n"));
}

TEST_F(Records, ClearingReleasesTextsUpToNfAndKeepsNumbers) {
  open_text("1 2 3 4 5\nx y z\n");
  ASSERT_EQ(next_record(), 0);
  // Clearing goes by the current NF, not by the number of fields split: elements 0 to 2 lose their
  // texts while $3 to $5 keep theirs. The next record overwrites $3 only, so "4" and "5" are still
  // there after it.
  set_number(variable("NF"), 2);
  clear_fields();
  for (int n = 0; n <= 2; ++n) EXPECT_FALSE(has_text(field(n))) << n;
  EXPECT_EQ(field(1)->number, 1.0f);
  ASSERT_EQ(next_record(), 0);
  EXPECT_THAT(fields_of_record(), ElementsAre("x", "y", "z"));
  EXPECT_STREQ(text_of(field(4)), "4");
  EXPECT_STREQ(text_of(field(5)), "5");
  clear_fields();
  EXPECT_FALSE(has_text(field(3)));
  EXPECT_STREQ(text_of(field(4)), "4");
}

TEST_F(Records, ClearingTakesAnyNf) {
  struct Case {
    float nf;
    int cleared;  // elements 0 .. cleared-1 lose their texts
  };
  // NF is cut to a whole number and elements 0 up to it are cleared: 1.9 gives 1, so two elements;
  // -0.5 gives 0, so one; -1 and NaN give none. 1e9 stops at the 100 field elements.
  const Case cases[] = {
      {-1.0f, 0}, {-0.5f, 1}, {1.9f, 2}, {1e9f, 100}, {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nf);
    for (int n = 0; n < 100; ++n) store_text(field(n), "t");
    variable("NF")->number = c.nf;
    clear_fields();
    for (int n = 0; n < 100; ++n) EXPECT_EQ(has_text(field(n)), n >= c.cleared) << n;
  }
}

TEST_F(Records, StringSubscriptIsAnOrdinaryElement) {
  Value* one_text = new_value();
  store_text(one_text, "1");
  Value* element = array_element(field_array, one_text);
  // The subscript is the text "1", while the key of $1 reads "1.000000", so they are two elements.
  EXPECT_NE(element, field(1));
  store_text(element, "kept");
  open_text("a b\nc\n");
  ASSERT_EQ(next_record(), 0);
  // An NF beyond the hundred fields must not let the clearing run on into the added element.
  set_number(variable("NF"), 500);
  clear_fields();
  ASSERT_EQ(next_record(), 0);
  EXPECT_STREQ(text_of(field(1)), "c");
  EXPECT_STREQ(text_of(array_element(field_array, one_text)), "kept");
}

// A record whose fields lie where an earlier record's did takes, at its
// split, the rooms its fields need given the spare blocks they have now:
// none when those fit, as for the fourth record below; fresh ones of its
// size, the spares given back, after a record of long fields (130 bytes,
// whose blocks take no short text, as no block at all) came between, as
// for the first. The bytes in use after each split show it: every short
// record holds what the first one took.
TEST_F(Records, ARecordLaidOutAsAnEarlierOneTakesTheRoomsItsFieldsNeedNow) {
  const std::string longer = std::string(130, 'w') + " " + std::string(130, 'w') + "\n";
  open_text("ab cd\n" + longer + "ab cd\nab cd\n" + longer + "ab cd\n");
  std::vector<uint32_t> in_use;
  while (next_record() == 0) {
    in_use.push_back(heap_bytes_in_use());
    clear_fields();
  }
  ASSERT_EQ(in_use.size(), 6u);
  EXPECT_GT(in_use[1], in_use[0]);
  EXPECT_EQ(in_use[4], in_use[1]);
  for (int short_record : {2, 3, 5}) EXPECT_EQ(in_use[short_record], in_use[0]) << short_record;
}

TEST_F(Records, FieldTextsDoNotAccumulateInTheHeap) {
  std::string input;
  for (int i = 0; i < 20000; ++i) input += "alpha beta " + std::to_string(i) + "\n";
  open_text(input);
  ASSERT_EQ(next_record(), 0);
  clear_fields();
  // Measured after one record has been read and cleared, so that what the first read sets up is
  // counted. The 64 bytes allowed below are far less than one byte for each of the 20000 records.
  uint32_t in_use = heap_bytes_in_use();
  while (next_record() == 0) clear_fields();
  EXPECT_LE(heap_bytes_in_use(), in_use + 64);
}

}  // namespace
