// The line of one text put into a stream's put area as one block copy:
// whatever the room left and the text's length, the stream receives
// exactly the text and its separators, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/stream_write.h"
#include "scratch_directory.h"

using namespace quib;

namespace {

std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Lines of every length from 0 to past the copy's size, each put where
// the stream's buffer has every room from none to more than the copy
// needs: the room is set by a flush and a filler of known length.
TEST(PaddedLine, EveryLengthAndEveryRoomGivesTheTextAndItsSeparators) {
  quib_test::ScratchDirectory scratch("padded_line");
  ASSERT_TRUE(scratch.made());
  const std::string path = scratch.path("out");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  // Bytes right after the stream's buffer, which no put may reach.
  static struct {
    char buffer[64];
    char guard[2 * kPaddedLineRead];
  } area;
  std::memset(area.guard, '=', sizeof area.guard);
  ASSERT_EQ(std::setvbuf(out, area.buffer, _IOFBF, sizeof area.buffer), 0);
  // The source text lies in a larger buffer, as a field in the record
  // buffer: bytes after it may be read, and must not be written.
  std::string source(64 + kPaddedLineRead, '#');
  for (size_t i = 0; i < 64; ++i) source[i] = static_cast<char>('a' + i % 26);
  const std::string filler(sizeof area.buffer, '.');
  std::string expected;
  const struct {
    char separator, terminator;
  } separators[] = {{' ', '\n'}, {'\0', '\n'}, {'-', '\0'}, {'\0', '\0'}};
  for (const auto& s : separators) {
    for (size_t length = 0; length <= kPaddedLineRead + 3; ++length) {
      for (size_t room = 0; room <= kPaddedLineRead + 6; ++room) {
        ASSERT_EQ(std::fflush(out), 0);
        ASSERT_TRUE(put_bytes(out, filler.data(), sizeof area.buffer - room));
        expected.append(sizeof area.buffer - room, '.');
        const char* text = source.data() + (length + room) % 28;
        if (!put_padded_line_at_once(out, text, length, s.separator, s.terminator)) {
          ASSERT_TRUE(put_line(out, text, length, s.separator, s.terminator));
        }
        expected.append(text, length);
        if (s.separator) expected += s.separator;
        if (s.terminator) expected += s.terminator;
      }
    }
  }
  ASSERT_EQ(std::fclose(out), 0);
  EXPECT_EQ(contents_of(path), expected);
  EXPECT_EQ(std::string(area.guard, sizeof area.guard), std::string(sizeof area.guard, '='));
}

}  // namespace
