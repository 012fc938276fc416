// Runs a piece of a test in a forked child, so that it starts from the
// parent's fresh state and leaves nothing of its own behind, and returns
// what the child wrote to the stream it was given.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace quib_test {

template <class Body>
std::string output_of_child(const char* prefix, Body body) {
  const std::string out = ::testing::TempDir() + prefix + std::to_string(::getpid());
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::ofstream o(out);
    body(o);
    o.close();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::stringstream s;
  s << std::ifstream(out).rdbuf();
  std::remove(out.c_str());
  return s.str();
}

}  // namespace quib_test
