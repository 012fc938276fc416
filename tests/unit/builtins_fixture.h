// Shared set-up for the built-in tests: a runtime with the values the
// driver and the run loop give before BEGIN (the result SYMBOL included), and calls of a built-in
// through the stack protocol.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "builtins/builtin_table.h"
#include "builtins/builtins.h"
#include "exec/eval_stack.h"
#include "runtime/runtime.h"
#include "runtime/symbol.h"
#include "runtime/value.h"
#include "scratch_directory.h"

namespace quib::testing_support {

class BuiltinTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(scratch_.made());
    init_runtime(30720);
    one_value = set_number(new_value(), 1);
    rv_symbol = lookup_symbol("@@RV@@");
    store_text(symbol_value(fs_symbol), " \t");
    set_variable("OFS", " ");
    set_variable("OFMT", "%f");
    set_variable("ORS", "\n");
  }

  static void set_variable(const char* name, const char* text) {
    store_text(symbol_value(lookup_symbol(name)), text);
  }

  // A text as a string constant of the program gets it: numeric-looking
  // texts carry their number.
  static Value* text(const char* t) {
    Value* v = new_value();
    store_text(v, t);
    scan_number(v);
    return v;
  }
  static Value* number(float x) { return set_number(new_value(), x); }

  // Pushes the marker and the arguments, runs the body, and checks that
  // the stack is back where it was.
  static void call_entries(BuiltinBody body, std::initializer_list<StackEntry> entries) {
    int depth = eval_depth;
    push_entry(kArgumentMarker);
    for (StackEntry e : entries) push_entry(e);
    body();
    EXPECT_EQ(eval_depth, depth) << "the call left the stack unbalanced";
  }
  static void call(BuiltinBody body, std::initializer_list<const Value*> args) {
    int depth = eval_depth;
    push_entry(kArgumentMarker);
    for (const Value* v : args) push_entry(ref_of(v));
    body();
    EXPECT_EQ(eval_depth, depth) << "the call left the stack unbalanced";
  }

  static std::string output_of(BuiltinBody body, std::initializer_list<const Value*> args) {
    ::testing::internal::CaptureStdout();
    call(body, args);
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }

  static std::string result_text() { return text_of(rv_value()); }
  static float result_number() { return rv_value()->number; }

  /// A path in the test's own directory, removed with it after the test.
  std::string temp_path(const char* name) const { return scratch_.path(name); }
  /// The file's bytes. On Windows, output files are written in text mode,
  /// each newline as CR LF (the windows table checks those bytes); here a
  /// CR LF counts as the newline it stands for.
  static std::string file_contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
#if defined(_WIN32)
    for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos;) bytes.erase(at, 1);
#endif
    return bytes;
  }
  static void write_file(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
  }

 private:
  quib_test::ScratchDirectory scratch_{"quib_builtins_"};
};

}  // namespace quib::testing_support
