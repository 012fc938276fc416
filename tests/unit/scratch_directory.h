// A directory of a test's own under the test temporary folder, removed
// with everything in it when the owner goes, also when the test fails
// (files written by a death test's child included).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace quib_test {

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const char* prefix) {
#if defined(_WIN32)
    // No fork: a death test's child runs the test afresh in a process of
    // its own and must find the parent's directory, so the name comes from
    // the test, not from the process. No test runs twice at once.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(prefix) + (test ? test->test_suite_name() : "") + "." +
                       (test ? test->name() : "");
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    std::error_code error;
    std::filesystem::create_directories(::testing::TempDir() + name, error);
    if (!error) path_ = ::testing::TempDir() + name;
#else
    std::string pattern = ::testing::TempDir() + prefix + "XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
#endif
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  /// Whether the directory could be made.
  bool made() const { return !path_.empty(); }
  /// The path of `name` inside the directory.
  std::string path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace quib_test
