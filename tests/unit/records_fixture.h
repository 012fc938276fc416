// A run-time set up as the driver leaves it, with the field array built,
// and helpers that feed a small input file through the record reader.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/fields.h"
#include "records/record_reader.h"
#include "runtime/array.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"
#include "scratch_directory.h"

namespace quib_test {

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    quib::init_runtime(30720);
    quib::store_text(quib::symbol_value(quib::fs_symbol), " \t");
    quib::store_text(quib::symbol_value(quib::rs_symbol), "\n");
    quib::init_fields();
    ASSERT_TRUE(directory_.made());
  }

  /// Writes `contents` to a file of its own and returns its path.
  std::string write_file(const std::string& contents) {
    std::string path = directory_.path("input" + std::to_string(files_written_++));
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    return path;
  }
  /// Makes `contents` the current input, as the run loop does for a new file.
  void open_text(const std::string& contents) {
    ASSERT_TRUE(quib::open_input(write_file(contents).c_str()));
    quib::reset_input_counters();
  }
  /// Every record left in the current input, as the texts of $0; the fields
  /// are cleared after each as the run loop does.
  std::vector<std::string> all_records() {
    std::vector<std::string> records;
    while (quib::next_record() == 0) {
      records.push_back(quib::text_of(quib::whole_record_value()));
      quib::clear_fields();
    }
    return records;
  }

  static void set_rs(const char* text) { quib::store_text(variable("RS"), text); }
  static void set_fs(const char* text) { quib::store_text(variable("FS"), text); }
  static quib::Value* variable(const char* name) {
    return quib::symbol_value(quib::lookup_symbol(name));
  }
  static std::string text_of_variable(const char* name) { return quib::text_of(variable(name)); }
  /// The VALUE of field element n, as a program reaches it (its text is
  /// stored from the record on first use).
  static quib::Value* field(int n) {
    quib::reach_field(n);
    quib::Assoc* a = quib::first_element(quib::field_array);
    for (int i = 0; i < n; ++i) a = quib::next_element(a);
    return quib::deref<quib::Value>(a->value);
  }
  static std::vector<std::string> fields_of_record() {
    std::vector<std::string> out;
    int nf = static_cast<int>(variable("NF")->number);
    for (int i = 1; i <= nf; ++i) out.push_back(quib::text_of(field(i)));
    return out;
  }

 private:
  ScratchDirectory directory_{"quib-records-"};
  int files_written_ = 0;
};

}  // namespace quib_test
