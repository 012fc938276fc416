// A field matched where it lies in the record buffer, its store put off,
// against the same field stored at once. Both runs, in child processes
// from the same fresh state, must see the same texts and leave the heap
// filling at exactly the same point: the bytes in use after every record,
// and how many blocks a run of requests gets when the heap is made to run
// short in the middle of a record.
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "child_output.h"
#include "records_fixture.h"
#include "runtime/fast_paths.h"

using namespace quib;

namespace quib_test {
namespace {

class LentFields : public Records {
 protected:
  // What one run saw, one line per event.
  // kStoreAll: no loan, and every field stored as soon as the record is
  // split (read or not).
  enum class Loan { kNone, kToMatch, kToCall, kStoreAll };

  std::string run_in_child(const std::string& input, int n, Loan loan) {
    return output_of_child("quib_lent_", [&](std::ofstream& o) { record_run(o, input, n, loan); });
  }

 private:
  void record_run(std::ofstream& o, const std::string& input, int n, Loan loan) {
    // Stands for the ELEMENT of field n whose element only a MATCHOP, or a
    // built-in reading its last argument's text, reads.
    Instruction* element = deref<Instruction>(heap_alloc_record(sizeof(Instruction)));
    name_constant_field(ref_of(element), n, true);
    open_text(input);
    int lends = 0;
    for (int record = 1; next_record() == 0; ++record) {
      if (loan == Loan::kStoreAll) store_pending_fields();
      Value* cell = nullptr;
      size_t length = 0;
      const char* text = loan == Loan::kToMatch  ? lend_field_text(element, &cell, &length)
                         : loan == Loan::kToCall ? lend_field_text_to_call(element, &cell, &length)
                                                 : nullptr;
      const bool was_lent = text != nullptr;
      lends += was_lent;
      if (!was_lent) text = text_of(field(n));
      // A built-in finds the lent text through the field's cell.
      if (loan == Loan::kToCall && was_lent && lent_text_for(field(n)) != text)
        o << "the cell does not lead to the lent text\n";
      o << record << " match " << (std::strstr(text, "ar") != nullptr) << '\n';
      // A built-in may take blocks while the text is lent (sub and gsub
      // store their result): the heap runs short in the middle of the loan.
      if (record == 6) {
        exhaust_heap(o);
        o << "still " << text << '\n';
      }
      if (was_lent) return_field_text();
      if (lent_text_for(field(n))) o << "the loan outlived its reader\n";
      if (record == 3) exhaust_heap(o);
      if (record == 4) o << "reached " << text_of(field(n)) << '\n';
      if (record == 5) {
        // getline: the next record is read before this one is cleared.
        next_record();
        if (loan == Loan::kStoreAll) store_pending_fields();
        o << "after getline " << text_of(field(n)) << ' ' << text_of(field(0)) << '\n';
      }
      clear_fields();
      o << "in use " << heap_bytes_in_use() << " size " << heap_size() << '\n';
    }
    o << "lent " << lends << '\n';
  }

  // Takes blocks until the heap refuses one, then gives them back.
  static void exhaust_heap(std::ofstream& o) {
    std::vector<Ref> taken;
    while (Ref block = heap_alloc_text(200)) taken.push_back(block);
    o << "took " << taken.size() << " blocks, in use " << heap_bytes_in_use() << '\n';
    for (Ref block : taken) heap_free_text(block);
  }
};

TEST_F(LentFields, HeapFillsAsIfTheFieldWereStoredAtOnce) {
  if (!kFastPaths) GTEST_SKIP() << "the plain build lends no field";
  // Records of growing and shrinking lengths, so that spare blocks are
  // sometimes kept and sometimes replaced.
  const std::string input =
      "bar 1\nfoo 2\nstar 3 extra words that make this record much longer than the rest of them\n"
      "x 4\nmarch 5\nyarn 6\n\nlast record ar\n";
  for (int n : {0, 1, 2}) {
    std::string stored = run_in_child(input, n, Loan::kNone);
    std::string lent = run_in_child(input, n, Loan::kToMatch);
    std::string lent_to_call = run_in_child(input, n, Loan::kToCall);
    // The last line tells how many matches read the record buffer.
    const auto last_line = [](std::string& s) {
      const size_t at = s.rfind("lent ");
      std::string line = at == std::string::npos ? "" : s.substr(at);
      s.resize(at == std::string::npos ? s.size() : at);
      return line;
    };
    EXPECT_EQ(last_line(stored), "lent 0\n");
    EXPECT_NE(last_line(lent), "lent 0\n") << "field " << n;
    EXPECT_NE(last_line(lent_to_call), "lent 0\n") << "field " << n;
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(lent, stored) << "field " << n;
    EXPECT_EQ(lent_to_call, stored) << "field " << n;
  }
}

// Fields the program never reads take their room in the heap when the
// record is split, as stored texts would: the heap holds as much and
// refuses the same request after every record. The records change their
// fields' lengths both ways, one is long enough to be split 64 bytes at a
// time, and one has more than 64 fields.
TEST_F(LentFields, FieldsNeverReadTakeTheirRoomAtTheSplit) {
  std::string many;
  for (int i = 1; i <= 70; ++i) many += "f" + std::to_string(i) + (i % 3 ? " " : "  ");
  const std::string input = "bar 1 x\nfoo 22 yy\nstar 3 " + std::string(150, 'w') + " z\n" +
                            "x 4\n" + many + "\nyarn 6 " + std::string(90, 'q') + "\n\nlast ar\n";
  for (int n : {0, 1, 3}) {
    std::string read_as_needed = run_in_child(input, n, Loan::kNone);
    EXPECT_FALSE(read_as_needed.empty());
    EXPECT_EQ(read_as_needed, run_in_child(input, n, Loan::kStoreAll)) << "field " << n;
  }
}

}  // namespace
}  // namespace quib_test
