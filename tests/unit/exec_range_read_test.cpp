// A range item's own read, planned (the record lent to the end pattern and
// to print keeps its room and is not stored before the next record is
// read) against the same program unplanned (every field stored as it is
// reached). Both runs, in child processes from the same fresh state, must
// write the same output and leave the heap with the same blocks, of the
// same sizes and kinds, in the same places, on the same free lists in the
// same order, after every record, and refuse the same request when it is
// made to run short.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "child_output.h"
#include "driver/run_loop.h"
#include "parser_fixture.h"
#include "plan/field_use.h"
#include "plan/steps.h"
#include "records/fields.h"
#include "records/record_reader.h"
#include "runtime/heap.h"

using namespace quib;
using namespace quib::parser_test;

namespace {

class RangeRead : public ParserTest {
 protected:
  static size_t first_difference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return at;
  }

  // What one run wrote (its output first), one record after another.
  std::string run_in_child(const std::string& program, const std::string& input, bool planned) {
    const std::string base = ::testing::TempDir() + "quib_range_" + std::to_string(::getpid());
    const std::string data = base + "_data", printed = base + "_printed";
    std::ofstream(data, std::ios::binary) << input;
    std::string seen = quib_test::output_of_child("quib_range_", [&](std::ofstream& o) {
      std::freopen(printed.c_str(), "w", stdout);
      run(o, program, data, planned);
      std::fflush(stdout);
    });
    const std::string output = slurp(printed);
    std::remove(data.c_str());
    std::remove(printed.c_str());
    return output + "\f" + seen;
  }

 private:
  static void run(std::ofstream& o, const std::string& program, const std::string& data,
                  bool planned) {
    ParserFeed::translate(program);
    // As the run loop starts.
    nf_symbol = lookup_symbol("NF");
    nr_symbol = lookup_symbol("NR");
    ofs_symbol = lookup_symbol("OFS");
    ofmt_symbol = lookup_symbol("OFMT");
    ors_symbol = lookup_symbol("ORS");
    store_text(symbol_value(ofs_symbol), " ");
    store_text(symbol_value(ofmt_symbol), "%f");
    store_text(symbol_value(ors_symbol), "\n");
    store_text(symbol_value(fs_symbol), " \t");
    store_text(symbol_value(rs_symbol), "\n");
    init_fields();
    const Instruction* lists[] = {begin_head, main_head, end_head};
    find_observed_fields(lists, 3);
    if (planned) plan_steps(lists, 3);
    if (!open_input(data.c_str())) {
      o << "no input\n";
      return;
    }
    reset_input_counters();
    const Value* record_cell = deref<Value>(first_element(field_array)->value);
    const Value* nr = symbol_value(lookup_symbol("NR"));
    for (int record = 1; next_record() == 0; ++record) {
      const float read_before = nr->number;
      run_list(main_head);
      // A record read inside the list whose text still waits.
      if (planned && nr->number > read_before && !holds_record(record_cell))
        o << "(record waiting)";
      reclaim_retired_elements();
      clear_fields();
      o << "after " << record << ":\n" << heap_image();
      if (record == 3) exhaust_heap(o);
    }
    o << "end of input\n";
  }

  // Whether the cell holds the text of the record just read (its block
  // may also be the room of a text still waiting, holding older bytes).
  static bool holds_record(const Value* cell) {
    const size_t length = record_length();
    return cell->text && heap_text_capacity(cell->text) > length &&
           std::memcmp(text_at(cell->text), record_text(), length + 1) == 0;
  }

  // Every block from the heap's first to its last, then each free list
  // in its order.
  static std::string heap_image() {
    std::string image = "in use " + std::to_string(heap_bytes_in_use()) + " of " +
                        std::to_string(heap_size()) + "\n";
    for (uint32_t at = 4; at + 4 <= heap_size();) {
      uint16_t size, state;
      std::memcpy(&size, heap_base + at, 2);
      std::memcpy(&state, heap_base + at + 2, 2);
      if (size == 0 || at + size > heap_size()) break;
      image += std::to_string(at) + ":" + std::to_string(size) + "/" +
               std::to_string(state & 0xff) + " ";
      at += size;
    }
    image += "\n";
    for (uint32_t k = 0; k < heap_detail::kSmallClasses; ++k) {
      if (!heap_detail::small_free[k]) continue;
      image += "free " + std::to_string(k * 4) + ":";
      for (Ref r = heap_detail::small_free[k]; r; r = heap_detail::next_free(r))
        image += " " + std::to_string(r);
      image += "\n";
    }
    image += "free large:";
    for (Ref r = heap_detail::large_free; r; r = heap_detail::next_free(r))
      image += " " + std::to_string(r);
    return image + "\n";
  }

  // Takes blocks until the heap refuses one, then gives them back.
  static void exhaust_heap(std::ofstream& o) {
    std::vector<Ref> taken;
    while (Ref block = heap_alloc_text(200)) taken.push_back(block);
    o << "took " << taken.size() << " blocks\n";
    for (Ref block : taken) heap_free_text(block);
  }
};

TEST_F(RangeRead, HeapIsLeftAsByTheUnplannedRead) {
  const std::string wide(150, 'w');
  // Ranges open and close on records that grow and shrink (so that the
  // record's room is kept, resized and replaced), that have fewer fields
  // than the one before, and one opens on the last record. The actions
  // store texts of their own, reach a field, assign $0 and NF, and read a
  // record themselves; some ranges end on the records they start on.
  const std::string input = "a1 x y\n" + wide + " q\nc\nb " + wide + "\nz 1\n" + "a2\n" + wide +
                            wide + "\n\nbb\nk " + wide + " m\nab\nw\n" + "a3 " + wide + "\n";
  const std::string programs[] = {
      "/^a/, $0 ~ /^b/ { print }",
      "/^a/, $0 ~ /^b/ { s = s $1; print $2 }",
      "/^a/, $0 ~ /^b/ { print; NF = 1 } { print NF, $2 }",
      "/^a/, $2 ~ /q/ { print $0, length($0); $0 = \"b\" $0 }",
      "/^a/, $0 ~ /^b/ { x = getline(); print x, $0 } /^w/, $0 ~ /^a/ { print }",
      // The end pattern holds on the start's record: the read follows the
      // copy of 1 into the state and the jump past the copy of 0.
      "/^a/, $0 ~ /^a/ { print NR } /^b/, $0 ~ /^[a-z]/ { print $1 }",
  };
  for (const std::string& program : programs) {
    const std::string unplanned = run_in_child(program, input, false);
    const std::string planned = run_in_child(program, input, true);
    EXPECT_NE(unplanned.find("took "), std::string::npos) << program;
    EXPECT_NE(unplanned.find("end of input"), std::string::npos) << program;
    std::string without_marks = planned;
    for (size_t at; (at = without_marks.find("(record waiting)")) != std::string::npos;)
      without_marks.erase(at, 16);
    EXPECT_TRUE(without_marks == unplanned)
        << program << ": first difference at byte " << first_difference(without_marks, unplanned);
    // The end patterns read the record where it lies.
    if (kFastPaths && program.find("$0 ~") != std::string::npos) {
      EXPECT_NE(planned.find("(record waiting)"), std::string::npos) << program;
    }
  }
}

}  // namespace
