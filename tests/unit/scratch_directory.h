// A directory of a test's own under the test temporary folder, removed
// with everything in it when the owner goes, also when the test fails
// (files written by a death test's child included).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#if defined(_WIN32)
#include <process.h>
#endif

#include <filesystem>
#include <string>

namespace quib_test {

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const char* prefix) {
#if defined(_WIN32)
    // No mkdtemp: the first free name of this process's own.
    for (int n = 0; n < 1000 && path_.empty(); ++n) {
      std::string name = ::testing::TempDir() + prefix + std::to_string(_getpid()) + "-" +
                         std::to_string(n);
      std::error_code error;
      if (std::filesystem::create_directory(name, error)) path_ = name;
      if (error) break;
    }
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
