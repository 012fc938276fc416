// Runs the whole interpreter on one fuzz input, in the current directory.
//
// Input layout: two bytes give the program length (big-endian, reduced
// modulo what is left), one byte picks the heap size, then the program text,
// then the data. The program is written to prog.awk and the data to
// data.txt, and the interpreter runs as `quib -wSIZE -f prog.awk data.txt`.
// Every input is a process of its own: the interpreter ends with exit().
// Loops end after 200,000 jumps, so that only a hang of the interpreter
// itself is a hang.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/entry.h"
#include "exec/jumps.h"

namespace {

bool write_file(const char* name, const std::string& contents) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  std::fwrite(contents.data(), 1, contents.size(), f);
  return std::fclose(f) == 0;
}

std::string read_input(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : stdin;
  std::string input;
  if (!f) return input;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) input.append(buffer, n);
  if (path) std::fclose(f);
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input = read_input(argc > 1 ? argv[1] : nullptr);
  if (input.size() < 3) return 0;
  const size_t rest = input.size() - 3;
  const size_t program_length =
      ((static_cast<unsigned char>(input[0]) << 8) | static_cast<unsigned char>(input[1])) %
      (rest + 1);
  static const char* const kHeapSizes[] = {"30720", "4000", "600", "65512"};
  const char* heap = kHeapSizes[static_cast<unsigned char>(input[2]) % 4];
  if (!write_file("prog.awk", input.substr(3, program_length)) ||
      !write_file("data.txt", input.substr(3 + program_length))) {
    return 0;
  }
  std::string heap_option = std::string("-w") + heap;
  std::vector<char*> args = {const_cast<char*>("quib"), heap_option.data(), const_cast<char*>("-f"),
                             const_cast<char*>("prog.awk"), const_cast<char*>("data.txt")};
  args.push_back(nullptr);
  // A program that loops for ever is the program's doing, not a fault.
  quib::jump_limit = 200000;
  quib::run_interpreter(static_cast<int>(args.size()) - 1, args.data());
}
