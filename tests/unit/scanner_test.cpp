// The scanner: tokens, their texts and line numbers in the three modes,
// literals and comments, line ends, and the input buffer's limits.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/program_source.h"
#include "driver/run_loop.h"
#include "platform/temp_file.h"
#include "scanner/scanner.h"

using namespace quib;
using namespace quib::tok;

namespace {

// Runs small programs through the scanner and compares the tokens, texts, line numbers and
// messages it leaves behind. run_cases makes each text the program source with use_program_text,
// sets the mode flags, lets scan_all collect one Scanned per token until token 0, and compares the
// result with the case. The scanner keeps its state in globals, so the order counts: source and
// reset first, flags next, then next_token. Some tests call next_token themselves to look at
// lexeme, standard input, a failing read or a pipe.
struct Scanned {
  int token;
  std::string text;  // token_text after the token
  int line;          // line_number after the token
  bool operator==(const Scanned&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Scanned. Codes such as \x14 would otherwise reach the terminal as raw control
// bytes.
void PrintTo(const Scanned& s, std::ostream* os) {
  *os << "{" << s.token << ", \"";
  // The bytes are taken as unsigned so that 0xff prints as \xff; a negative char would be widened
  // to ffffffff by the format.
  for (unsigned char c : s.text) {
    if (c < 32 || c > 126) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      *os << escaped;
    } else {
      *os << c;
    }
  }
  *os << "\", " << s.line << "}";
}

// Counts the calls of the end_of_program_text hook. use_program_text sets it to 0 and scan_all
// expects 1 afterwards.
int ends_seen = 0;
void note_end() { ++ends_seen; }

// Makes `text` the program source, from a file so that texts larger than a
// pipe holds work too. The file is private to this process and ends with
// its descriptor (the C library's tmpfile can collide between processes
// started at once on Windows).
void use_program_text(const std::string& text) {
  // The serial number separates the texts of one process, the process id those of processes
  // running at the same time.
  static int serial = 0;
  const std::string name = ::testing::TempDir() + "quib-scanner-" + std::to_string(getpid()) + "-" +
                           std::to_string(++serial);
  int fd = quib::create_private_file(name.c_str());
  // A failed ASSERT leaves only this function, which must return void for that reason; the calling
  // test goes on.
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(quib::release_file_name(name.c_str()));
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<long>(text.size()));
  // Writing left the offset at the end of the file, where the scanner's first read would find no
  // text at all.
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  // The reset comes before the new source is put in place. Line numbers start from 1 again after
  // it, as the expected lines of each case rely on. The mode flags are left to the caller, to be
  // set after this function.
  reset_scanner();
  program_source_fd = fd;
  end_of_program_text = note_end;
  ends_seen = 0;
}

// Tokens with what they leave behind, until the end of the text. Checks on
// the way that the lexeme of a token that copies its text is that text.
std::vector<Scanned> scan_all() {
  std::vector<Scanned> tokens;
  // The bound stops a scanner that never reports the end; the check of ends_seen below then fails
  // instead of the test hanging.
  for (int guard = 0; guard < 10000; ++guard) {
    int token = next_token();
    if (token == 0) break;
    // These tokens leave token_text different from their source text: BEGIN, END and NEWLINE keep
    // the text of the token before, and the other three put a code in its first byte.
    bool copies_text = token != BEGIN && token != END && token != NEWLINE && token != RELOP &&
                       token != REDIRECT && token != ASSIGNOP;
    if (copies_text) {
      EXPECT_EQ(token_text, lexeme()) << "token " << token;
    }
    // Both globals are read after the token, so a NEWLINE carries the number of the line that
    // follows it.
    tokens.push_back({token, token_text, line_number});
  }
  // The hook must run exactly once per text, for an empty one too.
  EXPECT_EQ(ends_seen, 1);
  return tokens;
}

// The flags as they stand before the first token. The scanner clears them as it goes: a regex
// literal ends regex mode, a returned NEWLINE clears in_print, and a REDIRECT clears
// redirect_allowed.
struct Flags {
  int regex = 0;
  int print = 0;
  int redirect = 0;
};

// The text is a std::string and not a C string so that a case can hold a NUL byte.
struct Case {
  const char* name;
  std::string text;
  Flags flags;
  std::vector<Scanned> tokens;
  std::string output = "";  // what the scanner writes on standard output
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use_program_text(c.text);
    // Set anew for each case, since the scan before may have left any of the three changed.
    regex_allowed = c.flags.regex;
    in_print = c.flags.print;
    redirect_allowed = c.flags.redirect;
    ::testing::internal::CaptureStdout();
    std::vector<Scanned> tokens = scan_all();
    // Ends the capture before the comparisons, so that their failure messages reach the real
    // standard output and the next case can start a capture of its own.
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(output, c.output);
  }
}

// Builds the message by appending the byte itself, which keeps a NUL in the middle; a formatted C
// string would end there.
std::string unknown(char c) {
  std::string message = "AWKLEX01E Unknown character/token found '";
  message += c;
  message += "'.\n";
  return message;
}
const std::string kNewlineWarning = "AWKLEX01W new-line in string constant\n";

// The values stand in the order regex, print, redirect; newline mode is therefore the print flag.
constexpr Flags kNormal{};
constexpr Flags kRegex{1, 0, 0};
constexpr Flags kNewline{0, 1, 0};

}  // namespace

TEST(Scanner, NumbersTakeTheLongestForm) {
  run_cases({
      {"an exponent is not part of a number", "1e5", kNormal, {{NUMBER, "1", 1}, {NAME, "e5", 1}}},
      {"a period after or before digits",
       "1. .5 12.5.3",
       kNormal,
       {{NUMBER, "1.", 1}, {NUMBER, ".5", 1}, {NUMBER, "12.5", 1}, {NUMBER, ".3", 1}}},
      {"a period alone is unknown",
       "a . b",
       kNormal,
       {{NAME, "a", 1}, {NAME, "b", 1}},
       unknown('.')},
      {"hexadecimal needs a digit after 0x",
       "0x 0X1f 0x1.5 007",
       kNormal,
       {{NUMBER, "0", 1},
        {NAME, "x", 1},
        {HEXNUMBER, "0X1f", 1},
        {HEXNUMBER, "0x1", 1},
        {NUMBER, ".5", 1},
        {NUMBER, "007", 1}}},
  });
}

// The expected texts are written in two pieces because "\x06b" would be read as one hexadecimal
// escape. In the last case "&&" leaves two bytes, so the "=" after it gives "\x15&", and each ">"
// then replaces the first byte again and keeps the "&".
TEST(Scanner, OperatorsAndTheirCodes) {
  // A code replaces only the first byte: "ab" before it leaves "b" behind.
  run_cases({
      {"assignments",
       "ab+= ab-= ab*= ab/= ab%= ab&= ab|= ab^= ab=",
       kNormal,
       {{NAME, "ab", 1},
        {ASSIGNOP,
         "\x06"
         "b",
         1},
        {NAME, "ab", 1},
        {ASSIGNOP,
         "\x07"
         "b",
         1},
        {NAME, "ab", 1},
        {ASSIGNOP,
         "\x09"
         "b",
         1},
        {NAME, "ab", 1},
        {ASSIGNOP,
         "\x08"
         "b",
         1},
        {NAME, "ab", 1},
        {ASSIGNOP,
         "\x0a"
         "b",
         1},
        {NAME, "ab", 1},
        {ASSIGNOP,
         "\x24"
         "b",
         1},
        {NAME, "ab", 1},
        {ASSIGNOP,
         "\x25"
         "b",
         1},
        {NAME, "ab", 1},
        {ASSIGNOP,
         "\x26"
         "b",
         1},
        {NAME, "ab", 1},
        {ASSIGNOP,
         "\x15"
         "b",
         1}}},
      {"comparisons",
       "ab==ab!=ab>=ab<=ab<ab>ab",
       kNormal,
       {{NAME, "ab", 1},
        {RELOP,
         "\x0f"
         "b",
         1},
        {NAME, "ab", 1},
        {RELOP,
         "\x10"
         "b",
         1},
        {NAME, "ab", 1},
        {RELOP,
         "\x11"
         "b",
         1},
        {NAME, "ab", 1},
        {RELOP,
         "\x12"
         "b",
         1},
        {NAME, "ab", 1},
        {RELOP,
         "\x13"
         "b",
         1},
        {NAME, "ab", 1},
        {RELOP,
         "\x14"
         "b",
         1},
        {NAME, "ab", 1}}},
      {"the single and double operators",
       "++ -- + - * / % ^ & | && || ! ~ !~ ; , $ ( ) { } [ ]",
       kNormal,
       {{INCDEC, "++", 1},  {INCDEC, "--", 1}, {PLUS, "+", 1},     {MINUS, "-", 1},
        {MULTIPLY, "*", 1}, {DIVIDE, "/", 1},  {MODULO, "%", 1},   {BITXOR, "^", 1},
        {BITAND, "&", 1},   {BITOR, "|", 1},   {AND, "&&", 1},     {OR, "||", 1},
        {NOT, "!", 1},      {MATCHOP, "~", 1}, {NOMATCH, "!~", 1}, {SEMICOLON, ";", 1},
        {COMMA, ",", 1},    {DOLLAR, "$", 1},  {LPAREN, "(", 1},   {RPAREN, ")", 1},
        {LBRACE, "{", 1},   {RBRACE, "}", 1},  {LBRACKET, "[", 1}, {RBRACKET, "]", 1}}},
      {"longest match splits runs of operators",
       "** =~ !== &&= >>",
       kNormal,
       {{MULTIPLY, "*", 1},
        {MULTIPLY, "*", 1},
        {ASSIGNOP, "\x15", 1},
        {MATCHOP, "~", 1},
        {RELOP, "\x10", 1},
        {ASSIGNOP, "\x15", 1},
        {AND, "&&", 1},
        {ASSIGNOP, "\x15&", 1},
        {RELOP, "\x14&", 1},
        {RELOP, "\x14&", 1}}},
  });
}

TEST(Scanner, KeywordsAreWholeCaseSensitiveWords) {
  run_cases({
      {"every keyword; BEGIN and END leave the text as it was",
       "for while if in else print printf break next exit continue BEGIN END",
       kNormal,
       {{FOR, "for", 1},
        {WHILE, "while", 1},
        {IF, "if", 1},
        {IN, "in", 1},
        {ELSE, "else", 1},
        {PRINT, "print", 1},
        {PRINTF, "printf", 1},
        {BREAK, "break", 1},
        {NEXT, "next", 1},
        {EXIT, "exit", 1},
        {CONTINUE, "continue", 1},
        {BEGIN, "continue", 1},
        {END, "continue", 1}}},
      {"longer words, other cases and other words are names",
       "index printff For iffy _x1 BEGINx function getline",
       kNormal,
       {{NAME, "index", 1},
        {NAME, "printff", 1},
        {NAME, "For", 1},
        {NAME, "iffy", 1},
        {NAME, "_x1", 1},
        {NAME, "BEGINx", 1},
        {NAME, "function", 1},
        {NAME, "getline", 1}}},
  });
}

TEST(Scanner, RegexModeReadsLiteralsUntilTheNextSlash) {
  run_cases({
      {"a program starting with a regex",
       "/x/ { print }",
       kRegex,
       {{ERE, "/x/", 1}, {LBRACE, "{", 1}, {PRINT, "print", 1}, {RBRACE, "}", 1}}},
      {"/= stays an assignment and keeps regex mode",
       "/= /a/ /",
       kRegex,
       {{ASSIGNOP, "\x08", 1}, {ERE, "/a/", 1}, {DIVIDE, "/", 1}}},
      {"a literal spans lines without counting them",
       "/a\nb/ x\ny",
       kRegex,
       {{ERE, "/a\nb/", 1}, {NAME, "x", 1}, {NAME, "y", 2}}},
      {"a backslash does not protect a slash",
       "/a\\/ b/",
       kRegex,
       {{ERE, "/a\\/", 1}, {NAME, "b", 1}, {DIVIDE, "/", 1}}},
      {"outside regex mode a slash divides",
       "a / b",
       kNormal,
       {{NAME, "a", 1}, {DIVIDE, "/", 1}, {NAME, "b", 1}}},
      {"regex mode comes before newline mode",
       "\n/r/\n",
       Flags{1, 1, 0},
       {{ERE, "/r/", 2}, {NEWLINE, "/r/", 3}}},
  });
}

// Returning NEWLINE ends the mode, so in "a\nb\nc" the second newline only raises the line number
// to 3. A continued line is counted too, though no token is returned for it. A backslash inside a
// comment continues nothing.
TEST(Scanner, NewlineModeReturnsOneNewlineAndJoinsContinuedLines) {
  run_cases({
      {"the first newline ends the statement, later ones are blank",
       "a\nb\nc",
       kNewline,
       {{NAME, "a", 1}, {NEWLINE, "a", 2}, {NAME, "b", 2}, {NAME, "c", 3}}},
      {"backslash, blanks, newline continue the line",
       "a \\ \t\nb\n",
       kNewline,
       {{NAME, "a", 1}, {NAME, "b", 2}, {NEWLINE, "b", 3}}},
      {"any other backslash is unknown",
       "a \\ b",
       kNewline,
       {{NAME, "a", 1}, {NAME, "b", 1}},
       unknown('\\')},
      {"outside newline mode a backslash is unknown",
       "a\\\nb",
       kNormal,
       {{NAME, "a", 1}, {NAME, "b", 2}},
       unknown('\\')},
      {"a comment still ends the statement",
       "a # c \\\nb",
       kNewline,
       {{NAME, "a", 1}, {NEWLINE, "a", 2}, {NAME, "b", 2}}},
      {"comments elsewhere are blank, their newlines counted",
       "a # c\n# d\nb",
       kNormal,
       {{NAME, "a", 1}, {NAME, "b", 3}}},
  });
}

TEST(Scanner, StringLiteralsHaveNoEscapes) {
  run_cases({
      {"either quote; the other one is plain text",
       "'it\"s' \"x'y\"",
       kNormal,
       {{STRING, "'it\"s'", 1}, {STRING, "\"x'y\"", 1}}},
      {"a backslash does not protect the quote",
       "\"a\\\"b",
       kNormal,
       {{STRING, "\"a\\\"", 1}, {NAME, "b", 1}}},
      {"escapes and regex characters are left as written",
       "\"\\t/#\"",
       kRegex,
       {{STRING, "\"\\t/#\"", 1}}},
      {"a newline ends the literal, is not counted and is no NEWLINE",
       "\"abc\ny\nz",
       kNewline,
       {{STRING, "\"abc\"", 1}, {NAME, "y", 1}, {NEWLINE, "y", 2}, {NAME, "z", 2}},
       kNewlineWarning},
  });
}

// The missing delimiter is added at the end of the text, so a lone quote becomes an empty literal
// of two quotes. A comment that ends with the text yields no NEWLINE even in newline mode, as
// there was no newline to return.
TEST(Scanner, OpenLiteralsAndCommentsEndWithTheText) {
  run_cases({
      {"string", "x \"abc", kNormal, {{NAME, "x", 1}, {STRING, "\"abc\"", 1}}},
      {"single-quoted string", "'", kNormal, {{STRING, "''", 1}}},
      {"regex", "/ab", kRegex, {{ERE, "/ab/", 1}}},
      {"comment", "x # c", kNewline, {{NAME, "x", 1}}},
      {"empty text in every mode", "", kRegex, {}},
      {"blanks only", " \t ", kNewline, {}},
  });
}

// REDIRECT carries the same code, \x14, as the comparison; only the token number tells them apart.
TEST(Scanner, RedirectFlagTurnsOneGreaterThanIntoRedirect) {
  run_cases({
      {"only the first >",
       "x > > ",
       Flags{0, 0, 1},
       {{NAME, "x", 1}, {REDIRECT, "\x14", 1}, {RELOP, "\x14", 1}}},
      {">= stays a comparison and keeps the flag",
       ">= x >",
       Flags{0, 0, 1},
       {{RELOP, "\x11", 1}, {NAME, "x", 1}, {REDIRECT, "\x14", 1}}},
  });
  // Looks at what the last case left: its final ">" was taken as the redirect and cleared the
  // flag.
  EXPECT_EQ(redirect_allowed, 0);
}

// The NUL case passes its length, 3, because a string made from the bare literal would stop after
// "a".
TEST(Scanner, LineEndsAndUnknownBytes) {
  run_cases({
      {"CR LF reads as LF",
       "a\r\nb\r\n",
       kNewline,
       {{NAME, "a", 1}, {NEWLINE, "a", 2}, {NAME, "b", 2}}},
      {"a continuation line ending in CR LF",
       "a \\\r\nb",
       kNewline,
       {{NAME, "a", 1}, {NAME, "b", 2}}},
      {"a lone CR is unknown",
       "a\rb\r",
       kNormal,
       {{NAME, "a", 1}, {NAME, "b", 1}},
       unknown('\r') + unknown('\r')},
      {"a NUL byte is unknown, not the end",
       std::string("a\0b", 3),
       kNormal,
       {{NAME, "a", 1}, {NAME, "b", 1}},
       unknown('\0')},
      {"other bytes",
       "?:@`\x7f\xff",
       kNormal,
       {},
       unknown('?') + unknown(':') + unknown('@') + unknown('`') + unknown('\x7f') +
           unknown('\xff')},
  });
}

TEST(Scanner, TokensOfAnyLengthAreKeptWhole) {
  std::string long_name(300, 'n');
  std::string long_string = "\"" + std::string(40000, 's') + "\"";
  std::string long_regex = "/" + std::string(20000, 'r') + "\n/";
  // Names and numbers are matched in the input buffer, which holds 16384
  // bytes at first; the comment in front puts each token across a block.
  const std::string lead = "#" + std::string(5000, 'c') + "\n";
  // The first two lengths are one below and exactly at the buffer's first size; the others need it
  // to grow.
  for (size_t length : {16383, 16384, 20000, 70000}) {
    std::string name = "n" + std::string(length - 1, '7');
    // Leading zeros with a 7 at the end show a lost tail, which a run of equal digits would show
    // only by its length. The x after each long token checks that scanning resumes at the right
    // byte.
    std::string number = std::string(length - 1, '0') + "7";
    std::string decimal = "1." + std::string(length - 2, '5');
    std::string hex = "0x" + std::string(length - 2, 'f');
    SCOPED_TRACE(length);
    run_cases({
        {"a long name", lead + name + " x", kNormal, {{NAME, name, 2}, {NAME, "x", 2}}},
        {"long numbers",
         lead + number + " " + decimal + " " + hex + " x",
         kNormal,
         {{NUMBER, number, 2}, {NUMBER, decimal, 2}, {HEXNUMBER, hex, 2}, {NAME, "x", 2}}},
        {"a long run of blanks", lead + std::string(length, ' ') + "x", kNormal, {{NAME, "x", 2}}},
    });
  }
  run_cases({
      {"a name past 255 characters",
       long_name + " x",
       kNormal,
       {{NAME, long_name, 1}, {NAME, "x", 1}}},
      {"a string larger than the input buffer",
       long_string + " x",
       kNormal,
       {{STRING, long_string, 1}, {NAME, "x", 1}}},
      {"a regex larger than the input buffer",
       long_regex + " x",
       kRegex,
       {{ERE, long_regex, 1}, {NAME, "x", 1}}},
      {"a run of blanks that fits the buffer",
       std::string(16000, ' ') + "x",
       kNormal,
       {{NAME, "x", 1}}},
  });
}

TEST(Scanner, BlockBoundariesDoNotShowInTheTokens) {
  // The first read takes 8192 bytes. A comment (read byte by byte) fills
  // bytes 0 to 8189, so "a" sits at 8190 and the next byte at 8191 is the
  // last one of the first block.
  std::string filler = "#" + std::string(8188, 'x') + "\n";
  // The comment takes 1 + 8187 + 1 = 8189 bytes, so "abc" are the last three bytes of the first
  // block and "defghij" begin the second.
  std::string name_filler = "#" + std::string(8187, 'x') + "\n";  // the name starts at 8189
  run_cases({
      {"CR LF split between blocks", filler + "a\r\nb", kNormal, {{NAME, "a", 2}, {NAME, "b", 3}}},
      {"CR at the end of a block, not followed by LF",
       filler + "a\rb",
       kNormal,
       {{NAME, "a", 2}, {NAME, "b", 2}},
       unknown('\r')},
      {"CR as the very last byte", filler + "a\r", kNormal, {{NAME, "a", 2}}, unknown('\r')},
      {"a name split between blocks",
       name_filler + "abcdefghij",
       kNormal,
       {{NAME, "abcdefghij", 2}}},
  });
}

// lexeme gives the source text even where token_text holds a code or, after NEWLINE, still the
// text of the token before.
TEST(Scanner, LexemeOfCodeTokensAndNewline) {
  use_program_text("x >= y\nz");
  in_print = 1;
  regex_allowed = 0;
  EXPECT_EQ(next_token(), NAME);
  EXPECT_EQ(next_token(), RELOP);
  EXPECT_STREQ(lexeme(), ">=");
  EXPECT_EQ(next_token(), NAME);
  EXPECT_EQ(next_token(), NEWLINE);
  EXPECT_STREQ(lexeme(), "\n");  // the syntax-error report tests this
  EXPECT_EQ(token_text, "y");
  // The scanner clears the flag itself when it returns NEWLINE.
  EXPECT_EQ(in_print, 0);
}

TEST(Scanner, ReadsStandardInputWhenNoSourceIsSet) {
  use_program_text("from_stdin");
  // The copy shares the file's offset, which use_program_text left at 0, so standard input begins
  // with the first byte of the text. It stays in place of the old standard input afterwards.
  ASSERT_EQ(dup2(program_source_fd, 0), 0);
  // A negative descriptor stands for no source and makes the scanner read descriptor 0.
  program_source_fd = -1;
  EXPECT_EQ(next_token(), NAME);
  EXPECT_EQ(token_text, "from_stdin");
  EXPECT_EQ(next_token(), 0);
}

// Reads the hook without calling use_program_text, which would put note_end there.
TEST(Scanner, EndOfTextStartsTheRunByDefault) { EXPECT_EQ(end_of_program_text, &run_program); }

TEST(ScannerDeath, AFailedReadIsAReadErrorOnTheProgramSource) {
  use_program_text("");
#if defined(_WIN32)
  // Windows opens no directory; a descriptor open only for writing fails
  // to read as well.
  program_source_fd =
      open((::testing::TempDir() + "quib-write-only").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
#else
  // POSIX lets a directory be opened for reading, but read on it fails, which gives a read error
  // without any special device.
  program_source_fd = open(".", O_RDONLY | O_DIRECTORY);
#endif
  ASSERT_GE(program_source_fd, 0);
  program_source_name = "prog.awk";
  // next_token runs in a child process, since it is expected to end the process with status 2. The
  // text is matched against the child's standard error.
  EXPECT_EXIT(next_token(), ::testing::ExitedWithCode(2),
              ::testing::StartsWith("AWKRUN81E read error on 'prog.awk'\n"));
}

#if !defined(_WIN32)  // a pipe that a signal ends the wait on: POSIX only
// The write end stays open during the scan, so a read past the three bytes would block; closing it
// early would give an end of file and hide the wait. The name x may look one byte ahead, as the
// semicolon is already there, but the final newline must be returned without looking further.
TEST(Scanner, AOneByteTokenDoesNotWaitForMoreText) {
  // A program typed at a terminal: the token is complete before the next
  // line is typed. The alarm turns a wait into a failure.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  reset_scanner();
  program_source_fd = ends[0];
  in_print = 1;
  regex_allowed = 0;
  ASSERT_EQ(write(ends[1], "x;\n", 3), 3);
  alarm(5);
  EXPECT_EQ(next_token(), NAME);
  EXPECT_EQ(next_token(), SEMICOLON);
  EXPECT_EQ(next_token(), NEWLINE);
  // Cancels the alarm, whose signal would otherwise end the process during a later test.
  alarm(0);
  close(ends[1]);
}
#endif
