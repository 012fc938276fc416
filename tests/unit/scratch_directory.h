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
    std::string pattern = ::testing::TempDir() + prefix + "XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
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
