#include "driver/exit.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/program_source.h"
#include "platform/console.h"
#include "runtime/heap.h"
#include "runtime/limits.h"

namespace quib {

void fatal_error(const char* message) {
  // What the program printed so far comes out before the message.
  std::fflush(stdout);
  std::fputs(message, stderr);
  shut_down(kExitFailure);
}

void fatal_errorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Each vsnprintf pass uses up its list, so the measuring pass gets a copy and args stays fresh
  // for the writing pass.
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  std::vsnprintf(message.data(), message.size() + 1, format, args);
  va_end(args);
  fatal_error(message.c_str());
}

void shut_down(int status) {
  if (heap_exists() && !heap_release()) {
    std::fputs(kMsgCannotFreeSegment, stdout);
    std::fflush(stdout);
    wait_for_key();
  }
  // An end that would report success checks that all the output reached
  // standard output; the error flag also keeps a failure of a write whose
  // result nothing looked at.
  if (status == kExitOk && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    std::fprintf(stderr, kMsgWriteError, "standard output");
    status = kExitFailure;
  }
  close_program_source();
  remove_temp_program();
  std::fflush(nullptr);
  std::exit(status);
}

void end_without_shutdown(int status) {
  std::fflush(nullptr);
  remove_temp_program();
  // _Exit runs no exit handlers or static destructors and may leave stdio buffers unwritten, hence
  // the flush first.
  std::_Exit(status);
}

}  // namespace quib
