// Reading records: RS as a set of characters, paragraph mode, NUL, CR LF,
// the record limit, the end-of-input mark, the counters and the inputs.
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <sys/resource.h>
#endif

#include "records_fixture.h"

using namespace quib;
using quib_test::Records;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using std::string_literals::operator""s;

namespace {

// One row per separation rule: with RS set to rs, reading input must give exactly records, in that
// order. An empty rs asks for paragraph mode.
struct SeparationCase {
  const char* what;
  const char* rs;
  // A std::string rather than a C string because some inputs hold a NUL, which would cut a C
  // string short; those rows need the s suffix on their literals for the same reason.
  std::string input;
  std::vector<std::string> records;
};

// In the paragraph rows the newlines belong to the record: "a\nb\n\nc\n" gives "a\nb\n\n", whose
// blank line ended it, then "c\n", ended by the input. The CR rows show that a CR LF pair has
// become one newline before RS is applied, so with RS "\r" the input "a\rb\r\nc" is cut only at
// the lone CR.
const SeparationCase kSeparationCases[] = {
    {"final newline makes no empty record", "\n", "a\nb\n", {"a", "b"}},
    {"last record without a newline", "\n", "a\nb", {"a", "b"}},
    {"empty input", "\n", "", {}},
    {"an empty line is an empty record", "\n", "\n", {""}},
    {"RS without newline keeps newlines", ";", "x;y\nz", {"x", "y\nz"}},
    {"either character of RS ends a record", ";\n", "x;y\nz", {"x", "y", "z"}},
    {"NUL ends a record", "\n", "a\0b\n"s, {"a", "b"}},
    {"NUL ends a record in paragraph mode", "", "a\nb\0c"s, {"a\nb", "c"}},
    {"CR LF reads as one newline", "\n", "a\r\nb\r\n", {"a", "b"}},
    {"a lone CR stays in the record", "\n", "a\rb\nc\r", {"a\rb", "c\r"}},
    {"a lone CR in RS ends a record, CR LF does not", "\r", "a\rb\r\nc", {"a", "b\nc"}},
    {"paragraph: blank line ends and stays", "", "a\nb\n\nc\n", {"a\nb\n\n", "c\n"}},
    {"paragraph: leading blank lines are records", "", "\n\nx\n", {"\n", "\n", "x\n"}},
    {"paragraph: blanks-only line is blank", "", "a\n  \nb\n", {"a\n  \n", "b\n"}},
    {"paragraph: tab, VT, FF, CR count as blank", "", "a\n\t\v\f\r \nb", {"a\n\t\v\f\r \n", "b"}},
    {"paragraph: a line with text is not blank", "", "a\n b \nc\n\n", {"a\n b \nc\n\n"}},
    {"paragraph: CR LF line ends", "", "a\r\n\r\nb\r\n", {"a\n\n", "b\n"}},
};

TEST_F(Records, SeparatesRecordsByRs) {
  for (const SeparationCase& c : kSeparationCases) {
    SCOPED_TRACE(c.what);
    set_rs(c.rs);
    open_text(c.input);
    EXPECT_THAT(all_records(), ElementsAreArray(c.records));
  }
}

// Here RS has no text at all, unlike the rows above that store an empty one; both must read the
// same way.
TEST_F(Records, RsWithoutTextIsParagraphMode) {
  release_text(variable("RS"));
  open_text("a\nb\n\nc");
  EXPECT_THAT(all_records(), ElementsAre("a\nb\n\n", "c"));
}

// RS is changed while the rest of the input is still unread. The second line was read in but not
// yet separated, so "c;d\n" splits at the semicolon and its newline stays in "d\n".
TEST_F(Records, RsChangedBetweenRecordsTakesEffectOnTheNext) {
  open_text("a;b\nc;d\n");
  ASSERT_EQ(next_record(), 0);
  EXPECT_STREQ(text_of(whole_record_value()), "a;b");
  set_rs(";");
  EXPECT_THAT(all_records(), ElementsAre("c", "d\n"));
}

// NR must stay at 2 after the repeated calls, so a call that finds no record may not count one.
TEST_F(Records, EndOfInputIsReportedAgainAndChangesNothing) {
  open_text("a\nb");
  EXPECT_THAT(all_records(), ElementsAre("a", "b"));
  ASSERT_EQ(next_record(), 1);
  EXPECT_EQ(next_record(), 1);
  EXPECT_EQ(text_of_variable("NR"), "2.000000");
}

// The empty first line still counts as a record: NF is 0 while FNR and NR go to 1.
TEST_F(Records, SetsFieldsNfFnrAndNrPerRecord) {
  open_text("\n12 x\n");
  ASSERT_EQ(next_record(), 0);
  EXPECT_STREQ(text_of(whole_record_value()), "");
  EXPECT_EQ(text_of_variable("NF"), "0.000000");
  EXPECT_EQ(text_of_variable("FNR"), "1.000000");
  EXPECT_EQ(text_of_variable("NR"), "1.000000");
  clear_fields();
  ASSERT_EQ(next_record(), 0);
  EXPECT_STREQ(text_of(whole_record_value()), "12 x");
  EXPECT_EQ(text_of_variable("NF"), "2.000000");
  EXPECT_EQ(text_of_variable("NR"), "2.000000");
}

TEST_F(Records, ZeroFieldHoldsNumberOfNumericRecord) {
  open_text("42.5\n");
  ASSERT_EQ(next_record(), 0);
  EXPECT_FLOAT_EQ(whole_record_value()->number, 42.5f);
}

// The first input ends without a newline, so its "c" must not run together with the "d" of the
// next one. Three records before it make "d" number 4 in NR but number 1 in FNR.
TEST_F(Records, SecondInputCountsFnrAfreshAndNrOn) {
  open_text("a\nb\nc");
  EXPECT_EQ(all_records().size(), 3u);
  open_text("d\ne\n");
  ASSERT_EQ(next_record(), 0);
  EXPECT_STREQ(text_of(whole_record_value()), "d");
  EXPECT_EQ(text_of_variable("FNR"), "1.000000");
  EXPECT_EQ(text_of_variable("NR"), "4.000000");
}

TEST_F(Records, RecordOf2047CharactersIsAccepted) {
  std::string longest(2047, 'x');
  open_text(longest + "\n" + longest);
  EXPECT_THAT(all_records(), ElementsAre(longest, longest));
}

// One character over the accepted 2047, met in three ways: ended by a newline, ended by the input,
// and after a record that fits. Each run ends in the death test's child process, so the next input
// starts from the state of the parent.
TEST_F(Records, RecordOf2048CharactersEndsTheRun) {
  std::string too_long(2048, 'x');
  for (const std::string& input : {too_long + "\n", too_long, "a\n" + too_long}) {
    EXPECT_EXIT(
        {
          open_text(input);
          all_records();
        },
        ExitedWithCode(2), HasSubstr("AWKRUN36E File buffer overflow increase MAX_BUFFER\n"));
  }
}

TEST_F(Records, ParagraphOf2048CharactersEndsTheRunEvenAtItsBlankLine) {
  set_rs("");
  // The two newlines kept in a paragraph count towards its length: 2045 + 2 = 2047 fits, while
  // 2046 + 2 = 2048 below does not.
  std::string fits = std::string(2045, 'x') + "\n\n";
  open_text(fits);
  EXPECT_THAT(all_records(), ElementsAre(fits));
  EXPECT_EXIT(
      {
        open_text(std::string(2046, 'x') + "\n\n");
        all_records();
      },
      ExitedWithCode(2), HasSubstr("AWKRUN36E"));
}

TEST_F(Records, CrLfSplitAcrossReadBlocksIsOneNewline) {
  // 65 lines of 1000 bytes, then a line whose CR is the block's last byte.
  std::string input;
  for (int i = 0; i < 65; ++i) input += std::string(999, 'a') + "\n";
  // The 65 lines fill 65000 bytes, so the tail is 535 bytes long, the CR lies at offset 65535 and
  // its newline at 65536, the first byte of the next block.
  std::string tail(65535 - input.size(), 'b');
  input += tail + "\r\nlast";
  open_text(input);
  std::vector<std::string> records = all_records();
  ASSERT_EQ(records.size(), 67u);
  EXPECT_EQ(records[65], tail);
  EXPECT_EQ(records[66], "last");
}

#if defined(_WIN32)
TEST_F(Records, CtrlZEndsTheInputWhereverItLies) {
  open_text("a\nb\x1a\nc\n");
  EXPECT_THAT(all_records(), ElementsAre("a", "b"));
  EXPECT_EQ(next_record(), 1);
  // A CR that ends the first block is not half of a CR LF pair when the
  // next block begins with Ctrl-Z.
  std::string input;
  while (input.size() < 65532) input += "abc\n";
  // The loop stops at 65532 bytes, which is 16383 lines of "abc". These four bytes up to the CR
  // fill the block to 65536, and Ctrl-Z opens the next one. The last record, number 16384, keeps
  // its CR.
  input += "xyz\r\x1a\nafter\n";
  open_text(input);
  std::vector<std::string> records = all_records();
  ASSERT_EQ(records.size(), 16384u);
  EXPECT_EQ(records.back(), "xyz\r");
}
#endif

// One million is below 2^24 = 16777216, so a float counter still holds each count exactly. The
// loop avoids all_records, which would keep a string for each record.
TEST_F(Records, CountsAMillionRecords) {
  std::string input;
  for (int i = 0; i < 1000000; ++i) input += "x\n";
  open_text(input);
  int count = 0;
  while (next_record() == 0) {
    clear_fields();
    ++count;
  }
  EXPECT_EQ(count, 1000000);
  EXPECT_EQ(text_of_variable("NR"), "1000000.000000");
  EXPECT_EQ(text_of_variable("FNR"), "1000000.000000");
}

TEST_F(Records, MissingFileCannotBeOpened) {
  EXPECT_FALSE(open_input("/nonexistent/quib/data"));
  EXPECT_FALSE(open_input(""));
}

TEST_F(Records, FinishedInputsAreClosed) {
#if defined(_WIN32)
  // More opens than the C runtime has descriptors (2048).
  const int opens = 3000;
#else
  // With at most 32 descriptors, 200 opens succeed only if finished inputs give theirs back.
  rlimit few = {32, 32};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  const int opens = 200;
#endif
  std::string path = write_file("a\n");
  for (int i = 0; i < opens; ++i) {
    ASSERT_TRUE(open_input(path.c_str())) << "open number " << i;
    reset_input_counters();
    ASSERT_EQ(all_records().size(), 1u);
  }
}

// Asks for a property of the descriptor without reading from it, so the input position is left
// alone; both calls return -1 for a closed one.
bool is_open(int fd) {
#if defined(_WIN32)
  return _get_osfhandle(fd) != -1;
#else
  return fcntl(fd, F_GETFD) != -1;
#endif
}

TEST_F(Records, StandardInputServesSeveralEntriesAndStaysOpen) {
  int fd = open(write_file("a\nb").c_str(), O_RDONLY);
  // Puts the file in place of standard input, where it stays open after fd itself is closed.
  ASSERT_EQ(dup2(fd, STDIN_FILENO), STDIN_FILENO);
  close(fd);
  ASSERT_TRUE(open_input("CON"));
  reset_input_counters();
  EXPECT_THAT(all_records(), ElementsAre("a", "b"));
  ASSERT_TRUE(open_input("-"));
  EXPECT_TRUE(is_open(STDIN_FILENO));
  reset_input_counters();
  // "-" goes on with the same standard input that "CON" has read to its end, so no records are
  // left.
  EXPECT_THAT(all_records(), ElementsAre());
  ASSERT_TRUE(open_input(write_file("c\n").c_str()));
  EXPECT_TRUE(is_open(STDIN_FILENO));
}

}  // namespace
