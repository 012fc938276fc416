// print and printf: separators, OFMT, redirection, and the checked
// formatting of printf directives.
#include <vector>

#include "builtins_fixture.h"
#include "runtime/limits.h"

using namespace quib;
using quib::testing_support::BuiltinTest;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// SetUp runs before each test and stores OFS, OFMT and ORS again, so a test may change them
// without restoring them.
class Print : public BuiltinTest {};
class Printf : public BuiltinTest {};

// Calls print or printf redirected to `path`.
void call_redirected(BuiltinBody body, std::initializer_list<const Value*> args,
                     const std::string& path) {
  int depth = eval_depth;
  push_entry(kArgumentMarker);
  for (const Value* v : args) push_entry(ref_of(v));
  // The path is an ordinary value pushed after the items; the marker on top of it tells the body
  // that this entry is the target and not one more item.
  push_entry(ref_of(BuiltinTest::text(path.c_str())));
  push_entry(kRedirectMarker);
  body();
  // The body has to pop the path and both markers along with the items.
  EXPECT_EQ(eval_depth, depth);
}

}  // namespace

TEST_F(Print, WritesTheSeparatorAfterEveryItemAndThenTheRecordSeparator) {
  // The separator also follows the last item, hence the blank before the newline.
  EXPECT_EQ(output_of(builtin_print, {text("a"), text("b")}), "a b \n");
}

TEST_F(Print, UsesOnlyTheFirstCharacterOfOfsAndOrs) {
  set_variable("OFS", "-+");
  set_variable("ORS", "!\n");
  EXPECT_EQ(output_of(builtin_print, {text("a"), text("b")}), "a-b-!");
}

TEST_F(Print, EmptySeparatorsWriteNothingRatherThanNulBytes) {
  // The first character of an empty text is its terminating NUL. Writing it would make the output
  // longer than "ab", and the comparison would see that.
  set_variable("OFS", "");
  set_variable("ORS", "");
  EXPECT_EQ(output_of(builtin_print, {text("a"), text("b")}), "ab");
}

TEST_F(Print, ANeverAssignedItemContributesOnlyItsSeparator) {
  EXPECT_EQ(output_of(builtin_print, {new_value(), text("x")}), " x \n");
}

TEST_F(Print, NumericLookingTextsGoThroughOfmtOthersAreWrittenUnchanged) {
  // The texts "007" and "-2.5" count as numbers and are reformatted; "1e3" and " 12" do not. The
  // two blanks before 12 are the separator and the text's own leading blank.
  Value* field = text("007");
  EXPECT_EQ(output_of(builtin_print, {field, text("1e3"), text(" 12"), text("-2.5")}),
            "7.000000 1e3  12 -2.500000 \n");
}

TEST_F(Print, OfmtIsTheWholeFormat) {
  set_variable("OFMT", "%.2f");
  EXPECT_EQ(output_of(builtin_print, {number(3)}), "3.00 \n");
  // Characters around the directive are written too. The result 1.2e+03 has seven characters, so
  // the width 6 adds no padding.
  set_variable("OFMT", "<%6.1e>");
  EXPECT_EQ(output_of(builtin_print, {number(1234)}), "<1.2e+03> \n");
}

TEST_F(Print, AHostileOfmtCannotReachPointersOrMissingArguments) {
  // %s takes the item's text; the rest has no argument, %n writes nothing.
  set_variable("OFMT", "%s|%n|%d|%*d|%ld|%p");
  // The %s uses up the only item, so the three integer directives find no argument and write 0,
  // while %p is no directive here and comes out as it stands.
  EXPECT_EQ(output_of(builtin_print, {number(3)}), "3.000000||0|0|0|%p \n");
}

TEST_F(Print, TakesMoreThan64Items) {
  std::vector<Value*> values;
  std::string expected;
  ::testing::internal::CaptureStdout();
  // The items are pushed by hand because their number is set by the loop; call needs a written-out
  // list.
  push_entry(kArgumentMarker);
  for (int i = 0; i < 80; ++i) {
    push_entry(ref_of(text(i % 2 ? "y" : "x")));
    expected += i % 2 ? "y " : "x ";
  }
  builtin_print();
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected + "\n");
  EXPECT_EQ(eval_depth, 0);
}

TEST_F(Print, TextsAreWrittenWholeWhateverTheirLengthAndBytes) {
  // Lengths around the 8- and 16-byte steps of the copy, bytes with the
  // high bit set, and texts left short in a block that held a longer one
  // (whose old bytes still follow the terminator).
  std::vector<std::string> texts;
  for (size_t length : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100}) {
    std::string t;
    // Even positions get a letter and odd ones a byte from 0x80 to 0xBF, so no byte is NUL and the
    // text keeps its full length.
    for (size_t i = 0; i < length; ++i)
      t += static_cast<char>(i % 2 ? '\x80' + i % 64 : 'a' + i % 26);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    EXPECT_EQ(output_of(builtin_print, {text(t.c_str())}), t + " \n")
        << "alone, length " << t.size();
    EXPECT_EQ(output_of(builtin_print, {text(t.c_str()), text("z")}), t + " z \n")
        << "gathered, length " << t.size();
    // The value first holds 60 bytes, then at most 50. A copy running past the new terminator
    // would bring a "y" into the output. For length 1 the half is empty and only the separator is
    // left of the item.
    Value* shrunk = text(std::string(60, 'y').c_str());
    store_text(shrunk, t.substr(0, t.size() / 2).c_str());
    EXPECT_EQ(output_of(builtin_print, {shrunk, text("z")}), t.substr(0, t.size() / 2) + " z \n")
        << "shrunk to half of length " << t.size();
  }
}

TEST_F(Print, LinesLongerThanTheGatheringBufferKeepTheirOrder) {
  // 90 items of 59 bytes, numbers among them, pass 4 KB several times;
  // a single text of 5000 bytes is larger than the buffer itself.
  std::string expected;
  ::testing::internal::CaptureStdout();
  push_entry(kArgumentMarker);
  for (int i = 0; i < 90; ++i) {
    // Items 3, 13, up to 83 are numbers, so formatted numbers fall between gathered texts and must
    // keep their places.
    if (i % 10 == 3) {
      push_entry(ref_of(number(static_cast<float>(i))));
      expected += std::to_string(i) + ".000000 ";
    } else {
      std::string t(59, static_cast<char>('A' + i % 26));
      push_entry(ref_of(text(t.c_str())));
      expected += t + " ";
    }
  }
  builtin_print();
  const std::string huge(5000, 'h');
  // The gathered "a" has to be written before the large text, and "b" after it, whichever way the
  // large text takes.
  call(builtin_print, {text("a"), text(huge.c_str()), text("b")});
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected + "\na " + huge + " b \n");
}

TEST_F(Print, NumbersThroughAnyOfmtStayInPlaceBetweenTexts) {
  set_variable("OFMT", "<%.1f>");
  EXPECT_EQ(output_of(builtin_print, {text("a"), number(2), text("b"), number(3)}),
            "a <2.0> b <3.0> \n");
  EXPECT_EQ(output_of(builtin_print, {number(2)}), "<2.0> \n");
  std::string path = temp_path("ofmt.txt");
  // Redirection appends, so a file left by an earlier run would spoil the comparison.
  std::remove(path.c_str());
  call_redirected(builtin_print, {text("a"), number(2), text("b")}, path);
  EXPECT_EQ(file_contents(path), "a <2.0> b \n");
  // A change of OFMT must take effect at the next print; a format kept from before would still
  // give <2.0>.
  set_variable("OFMT", "%f");
  EXPECT_EQ(output_of(builtin_print, {number(2)}), "2.000000 \n");
}

TEST_F(Print, NumbersWhoseTextIsNotYetWrittenPrintThatText) {
  // set_number leaves the text to be written when it is read: as an item,
  // and as the separators.
  Value* n = number(-0.5f);
  // The same value is printed twice, so writing its text for the first item must not disturb the
  // second.
  EXPECT_EQ(output_of(builtin_print, {n, n}), "-0.500000 -0.500000 \n");
  // The separators become the texts "7.000000" and "9.000000", of which only the first characters,
  // 7 and 9, are written.
  set_number(symbol_value(lookup_symbol("OFS")), 7);
  set_number(symbol_value(lookup_symbol("ORS")), 9);
  EXPECT_EQ(output_of(builtin_print, {text("a"), text("b")}), "a7b79");
  EXPECT_EQ(output_of(builtin_print, {text("a")}), "a79");
}

TEST_F(Print, RedirectionAppendsAfterExistingContent) {
  std::string path = temp_path("append.txt");
  write_file(path, "old\n");
  // Each statement must add to the end; reopening the file by truncating it would leave only the
  // last line.
  for (int i = 0; i < 3; ++i) call_redirected(builtin_print, {number(i)}, path);
  EXPECT_EQ(file_contents(path), "old\n0.000000 \n1.000000 \n2.000000 \n");
}

TEST_F(Print, ACloseAfterEveryStatementLeavesNothingBuffered) {
  std::string path = temp_path("closed.txt");
  std::remove(path.c_str());
  call_redirected(builtin_print, {text("line")}, path);
  // The file is read through a separate stream while this process still runs, so bytes left in the
  // writer's buffer would be missing here.
  EXPECT_EQ(file_contents(path), "line \n");
}

TEST_F(Print, AFileThatCannotBeOpenedIsFatal) {
  // EXPECT_EXIT runs the statement in a child process, so its exit with status 2 does not end the
  // tests; the message is matched against the child's standard error.
  EXPECT_EXIT(call_redirected(builtin_print, {text("x")}, "/nonexistent-dir/out.txt"),
              ExitedWithCode(2),
              HasSubstr("AWKRUN78E Cannot open output file in 'print' statement "
                        "'/nonexistent-dir/out.txt'\n"));
}

namespace {
struct FormatCase {
  const char* format;
  std::vector<float> numbers;  // arguments made by set_number
  const char* expected;
};
}  // namespace

TEST_F(Printf, FormatsEachDirectiveWithItsArgumentTypedByTheLetter) {
  // Integer directives take 16 bits, so -1 is 65535 under %u and 177777 under %o. The "%5%" writes
  // one percent sign without its width, and the "d" after it is plain text. Without an argument
  // numbers print as zero and texts as nothing, though a width still pads.
  const FormatCase cases[] = {
      {"%d", {70000}, "4464"},
      {"%d", {-1}, "-1"},
      {"%i|%d", {3.9f, -3.9f}, "3|-3"},
      {"%u %x %o %X", {-1, -1, -1, 255}, "65535 ffff 177777 FF"},
      {"%s", {2}, "2.000000"},
      {"%5.2f|%e|%g", {3.14159f, 12345, 0.0001f}, " 3.14|1.234500e+04|0.0001"},
      {"%08.3f|%+d|%#x|%-5d|", {-3.5f, 5, 255, 42}, "-003.500|+5|0xff|42   |"},
      {"%-20.10f|", {1.5f}, "1.5000000000        |"},  // longer than 9 characters
      {"100%% done", {}, "100% done"},
      {"%5%d", {}, "%d"},
      {"x=%d y=%d\n", {1, 2, 3, 4}, "x=1 y=2\n"},       // unused arguments are ignored
      {"%d|%s|%c|%f|[%3s]", {}, "0|||0.000000|[   ]"},  // no argument left
  };
  for (const FormatCase& c : cases) {
    ::testing::internal::CaptureStdout();
    push_entry(kArgumentMarker);
    push_entry(ref_of(text(c.format)));
    for (float x : c.numbers) push_entry(ref_of(number(x)));
    builtin_printf();
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected) << "format " << c.format;
    EXPECT_EQ(eval_depth, 0);
  }
}

TEST_F(Printf, CharacterAndStringTakeTheText) {
  // The %c takes the first character of the text, so "65" gives "6" and not the character with
  // code 65.
  EXPECT_EQ(output_of(builtin_printf,
                      {text("%c|%s|%-4s|%.2s"), text("65"), text("abc"), text("ab"), text("xyz")}),
            "6|abc|ab  |xy");
}

TEST_F(Printf, AnEmptyTextUnderPercentCWritesNoNulByte) {
  // C would write a NUL for an empty character, after two blanks under %3c; here the width is
  // filled with three blanks instead.
  EXPECT_EQ(output_of(builtin_printf, {text("[%c][%3c]"), new_value(), text("")}), "[][   ]");
}

TEST_F(Printf, TranslatesEscapes) {
  // The doubled backslashes reach printf as single ones. An unknown escape loses its backslash, so
  // \q is "q", and an escaped percent sign starts no directive, so "%h" stays plain text.
  EXPECT_EQ(output_of(builtin_printf, {text("a\\tb\\nc\\rd\\fe\\\\f\\\"g\\q\\%h")}),
            "a\tb\nc\rd\fe\\f\"gq%h");
}

TEST_F(Printf, ABackslashEndingTheFormatIsWrittenAsItself) {
  EXPECT_EQ(output_of(builtin_printf, {text("ab\\")}), "ab\\");
}

TEST_F(Printf, DirectivesFromTheDataCannotReachUncheckedConversions) {
  // %n stores nothing, * reads no width, length letters change no size.
  EXPECT_EQ(output_of(builtin_printf,
                      {text("[%n%d][%*d][%ld][%.*f][%hhd][%lld][%5zd]"), number(5), number(7),
                       number(70000), number(2.5f), number(300), number(-1), number(9)}),
            "[5][7][4464][2.500000][300][-1][    9]");
  // Unknown directives are copied whole and use no argument; both numbers stay unused.
  EXPECT_EQ(output_of(builtin_printf, {text("%pd %1$d %md"), number(1), number(2)}),
            "%pd %1$d %md");
}

TEST_F(Printf, TakesMoreThan23Arguments) {
  ::testing::internal::CaptureStdout();
  push_entry(kArgumentMarker);
  std::string format, expected;
  for (int i = 0; i < 30; ++i) format += "%d,";
  push_entry(ref_of(text(format.c_str())));
  for (int i = 0; i < 30; ++i) {
    push_entry(ref_of(number(static_cast<float>(i))));
    expected += std::to_string(i) + ",";
  }
  builtin_printf();
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
  EXPECT_EQ(eval_depth, 0);
}

TEST_F(Printf, ANumberAsFormatPrintsItsText) {
  // The format is the number's text, "42.000000", which holds no directive.
  EXPECT_EQ(output_of(builtin_printf, {number(42)}), "42.000000");
}

TEST_F(Printf, AChangedFormatTextIsFormattedAfresh) {
  Value* format = text("%d;");
  EXPECT_EQ(output_of(builtin_printf, {format, number(255)}), "255;");
  // The same value now holds another text, so a compiled form kept for it must be matched against
  // the text and not only against the value.
  store_text(format, "%x;");
  EXPECT_EQ(output_of(builtin_printf, {format, number(255)}), "ff;");
  // More formats than the cache holds, in turn.
  std::string all, expected;
  ::testing::internal::CaptureStdout();
  // The second round meets each of the twelve formats again after others have taken its place, so
  // it must be compiled anew with the right width.
  for (int round = 0; round < 2; ++round) {
    for (int width = 1; width <= 12; ++width) {
      std::string f = "%" + std::to_string(width) + "d|";
      call(builtin_printf, {text(f.c_str()), number(1)});
      expected += std::string(width - 1, ' ') + "1|";
    }
  }
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
}

TEST_F(Printf, AFormatEndingInsideADirectiveIsFatalAfterWhatCameBefore) {
  std::string path = temp_path("badformat.txt");
  std::remove(path.c_str());
  EXPECT_EXIT(call_redirected(builtin_printf, {text("abc %d %5"), number(1)}, path),
              ExitedWithCode(2), HasSubstr("AWKRUN55E invalid format string\n"));
  EXPECT_EQ(file_contents(path), "abc 1 ");
  EXPECT_EXIT(call(builtin_printf, {text("50%")}), ExitedWithCode(2),
              HasSubstr("AWKRUN55E invalid format string\n"));
}

TEST_F(Printf, RedirectionAppends) {
  std::string path = temp_path("printf.txt");
  // The old content has no newline, so the first appended line continues it: "xa".
  write_file(path, "x");
  call_redirected(builtin_printf, {text("%s\\n"), text("a")}, path);
  call_redirected(builtin_printf, {text("%s\\n"), text("b")}, path);
  EXPECT_EQ(file_contents(path), "xa\nb\n");
}

TEST_F(Printf, AFileThatCannotBeOpenedIsFatal) {
  // The message and its number differ from those of print, so the two failures can be told apart.
  EXPECT_EXIT(call_redirected(builtin_printf, {text("x")}, "/nonexistent-dir/out.txt"),
              ExitedWithCode(2),
              HasSubstr("AWKRUN79E cannot open output file given in 'printf' statement "
                        "'/nonexistent-dir/out.txt'\n"));
}
