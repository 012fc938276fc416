// getline in the middle of a record, with fields of the record before still
// waiting for their texts, against the same run with every field stored as
// soon as its record is split. Both runs, in child processes from the same
// fresh state, must leave every field with the same text, number and block,
// and the heap filling at exactly the same point.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "child_output.h"
#include "records_fixture.h"

using namespace quib;

namespace quib_test {
namespace {

class GetlineFields : public Records {
 protected:
  std::string run_in_child(const std::string& input, bool store_all) {
    return output_of_child("quib_getline_",
                           [&](std::ofstream& o) { record_run(o, input, store_all); });
  }

 private:
  void record_run(std::ofstream& o, const std::string& input, bool store_all) {
    open_text(input);
    const auto read = [&] {
      const int got = next_record();
      if (store_all) store_pending_fields();
      return got;
    };
    // The record the run loop reads, then as many getlines as its first
    // field says, with nothing reached in between, then every field shown.
    for (int record = 1; read() == 0; ++record) {
      int getlines = static_cast<int>(field(1)->number);
      bool at_end = false;
      for (int i = 0; i < getlines && !at_end; ++i) {
        at_end = read() != 0;
        // The heap runs short while fields are kept from the record before.
        if (record == 4 && i == 0) exhaust_heap(o);
      }
      o << "record " << record << (at_end ? " at end" : "") << '\n';
      for (int n = 0; n <= 9; ++n) {
        Value* cell = field(n);
        o << "  $" << n << " '" << text_of(cell) << "' " << cell->number << " at " << cell->text
          << '\n';
      }
      clear_fields();
      o << "in use " << heap_bytes_in_use() << " size " << heap_size() << '\n';
    }
  }

  // Takes blocks until the heap refuses one, then gives them back.
  static void exhaust_heap(std::ofstream& o) {
    std::vector<Ref> taken;
    while (Ref block = heap_alloc_text(200)) taken.push_back(block);
    o << "took " << taken.size() << " blocks, in use " << heap_bytes_in_use() << '\n';
    for (Ref block : taken) heap_free_text(block);
  }
};

TEST_F(GetlineFields, KeptFieldsMatchFieldsStoredAtTheSplit) {
  const std::string wide(120, 'w');
  // The first field of each record the run loop reads is its count of
  // getlines. A field whose room is the spare block of the record before
  // gets a much shorter text after a getline. Records after a getline have
  // fewer fields (the old ones above keep their texts and numbers), more,
  // much longer and much shorter fields (the rooms kept are resized), words
  // where numbers were (the old numbers stay), an empty record, and the end
  // of the input in the middle of a getline.
  const std::string lines[] = {"0 " + wide,
                               "1 " + wide,
                               "q r",
                               "2 5 x 7 y 8",
                               "short 6",
                               "b " + wide + " 3 z",
                               "1 a b c d e f g h",
                               "tiny",
                               "3 41 " + wide + " q",
                               "",
                               "many 1 2 3 4 5 6 7 8",
                               "n " + wide + wide,
                               "2 9",
                               "last 10 11"};
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  const std::string as_needed = run_in_child(input, false);
  EXPECT_NE(as_needed.find("record 6 at end"), std::string::npos) << as_needed;
  EXPECT_NE(as_needed.find("$4 'z' 7"), std::string::npos) << as_needed;
  EXPECT_NE(as_needed.find("$6 '8' 8"), std::string::npos) << as_needed;
  EXPECT_EQ(as_needed, run_in_child(input, true));
}

}  // namespace
}  // namespace quib_test
