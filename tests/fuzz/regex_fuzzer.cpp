// libFuzzer target for the regular-expression compiler and matcher alone.
// The input is a pattern, a NUL byte, and a subject. The pattern is both
// compiled and used unchanged as a compiled form, as the built-ins allow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "regex/regex.h"
#include "runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    quib::init_runtime(30720);
    started = true;
  }
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string pattern = input.substr(0, split);
  std::string subject = split == std::string::npos ? std::string() : input.substr(split + 1);
  subject = subject.c_str();  // the subject ends at its first NUL, as texts do
  if (const char* compiled = quib::compile_regex(pattern.c_str())) {
    std::string copy = compiled;
    quib::search_regex(subject.c_str(), copy.c_str());
    quib::unset_subject_start();
    quib::match_at(subject.c_str(), copy.c_str());
    quib::unset_subject_start();
  }
  quib::search_regex(subject.c_str(), pattern.c_str());
  quib::unset_subject_start();
  return 0;
}
