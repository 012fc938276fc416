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

}  // namespace
