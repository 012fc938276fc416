// The once-per-record check that a separator variable still has the text
// its tables were built from: whatever way the variable changed, the check
// says so exactly when its text differs.
#include <gtest/gtest.h>

#include <string>

#include "records/record_reader.h"
#include "runtime/runtime.h"
#include "runtime/value.h"

using namespace quib;

namespace {

TEST(KeptText, AgreesWithTheVariablesTextHoweverItChanged) {
  init_runtime(30720);
  // Texts within the four bytes compared at once, and past them.
  const char* const texts[] = {"", " ", "\t", " \t", ":;,", "ab", "abc", "abcd", "abcde", "1"};
  for (const char* kept_text : texts) {
    KeptText kept;
    Value* v = new_value();
    store_text(v, kept_text);
    kept.keep(kept_text);
    ASSERT_TRUE(kept.same_as(v)) << '"' << kept_text << '"';
    for (const char* now : texts) {
      // Stored in the same block: a prefix or an extension of the kept
      // text leaves its first bytes as they were.
      store_text(v, now);
      ASSERT_EQ(kept.same_as(v), std::string(now) == kept_text)
          << '"' << kept_text << "\" then \"" << now << '"';
    }
    // A variable without a text reads as the empty text.
    release_text(v);
    ASSERT_EQ(kept.same_as(v), std::string(kept_text).empty()) << '"' << kept_text << '"';
    // A number whose text is due: its block starts with a terminator.
    set_number(v, 1);
    ASSERT_EQ(kept.same_as(v), std::string(text_of(set_number(new_value(), 1))) == kept_text)
        << '"' << kept_text << '"';
  }
  // A check before any text was kept never passes.
  Value* empty = new_value();
  ASSERT_FALSE(KeptText().same_as(empty));
}

}  // namespace
