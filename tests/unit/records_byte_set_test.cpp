// ByteSet's vector searches against a plain membership test, for sets of
// every size the vector path takes (one to four members) and past it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "records/byte_set.h"

using namespace quib;

namespace {

TEST(ByteSet, SearchesAgreeWithMembershipForEverySetSize) {
  std::mt19937 random(7);
  for (int members = 1; members <= 6; ++members) {
    for (int trial = 0; trial < 200; ++trial) {
      ByteSet set;
      bool in[256] = {};
      for (int i = 0; i < members; ++i) {
        const auto c = static_cast<unsigned char>(random() % 8 + (i % 2 ? 0 : 200));
        set.add(c);
        in[c] = true;
      }
      // Bytes drawn near the members, so that hits are frequent.
      std::vector<unsigned char> bytes(64 + 64);
      for (auto& b : bytes)
        b = static_cast<unsigned char>(random() % 2 ? random() % 8 : 200 + random() % 8);
      const size_t length = random() % 64;
      const unsigned char* p = bytes.data();
      const unsigned char* expected = p;
      while (expected < p + length && !in[*expected]) ++expected;
      ASSERT_EQ(set.find_first(p, p + length), expected) << members << " members";
      uint64_t mask = 0;
      for (int i = 0; i < 64; ++i) mask |= uint64_t{in[p[i]]} << i;
      ASSERT_EQ(set.mask64(p), mask) << members << " members";
      ASSERT_EQ(set.mask32(p), mask & 0xFFFFFFFFu) << members << " members";
    }
  }
}

// A search finds its one hit wherever it lies, in the first steps of 16
// bytes or the later steps of 64, and stops at the end before a hit past
// it; mask_with agrees with the masks for the set's compared members.
TEST(ByteSet, FindsALoneMemberAtEveryPlaceOfALongSearch) {
  const unsigned char members[] = {'\n', '\0', '\r', ':', ';', ','};
  for (int count = 1; count <= 6; ++count) {
    ByteSet set;
    for (int i = 0; i < count; ++i) set.add(members[i]);
    std::vector<unsigned char> bytes(300 + 64, 'x');
    const unsigned char* p = bytes.data();
    for (size_t at = 0; at < 300; ++at) {
      bytes[at] = members[at % count];
      for (size_t length : {at, at + 1, size_t{300}}) {
        const unsigned char* expected = p + (at < length ? at : length);
        ASSERT_EQ(set.find_first(p, p + length), expected)
            << count << " members, hit at " << at << ", length " << length;
        if (set.compared_members() == 3) {
          ASSERT_EQ(set.find_first_with<3>(p, p + length), expected) << at << ", " << length;
        }
      }
      const size_t base = at / 64 * 64;
      const uint64_t mask = uint64_t{1} << (at - base);
      switch (set.compared_members()) {
        case 1:
          ASSERT_EQ(set.mask_with<1>(p + base, 64), mask);
          break;
        case 2:
          ASSERT_EQ(set.mask_with<2>(p + base, 64), mask);
          break;
        case 3:
          ASSERT_EQ(set.mask_with<3>(p + base, 64), mask);
          break;
        case 4:
          ASSERT_EQ(set.mask_with<4>(p + base, 64), mask);
          break;
        default:
          ASSERT_EQ(set.mask_with<0>(p + base, 64), mask);
          break;
      }
      ASSERT_EQ(set.mask64(p + base), mask);
      bytes[at] = 'x';
    }
  }
}

}  // namespace
