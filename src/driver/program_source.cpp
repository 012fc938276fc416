#include "driver/program_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "driver/exit.h"
#include "runtime/limits.h"

namespace quib {
namespace {
// The temporary program file has a name of its own per run, and is created
// exclusively: a file or link of that name planted by someone else is never
// written through.
std::string temp_name;
int temp_fd = -1;

// A run ended by a signal (a closed pipe, an interrupt, a kill) never
// reaches the shut-down, so the file would stay behind. The handler can
// only use what is safe in a signal: the name in a fixed buffer, unlink,
// and the signal raised again with its default action, so the run still
// ends as that signal ends it.
char signal_temp_name[64];
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

extern "C" void remove_temp_and_reraise(int signal_number) {
  if (signal_temp_name[0]) unlink(signal_temp_name);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Signals the caller chose to ignore (nohup, a pipe writer that handles
// EPIPE) stay ignored.
void remove_temp_on_ending_signals() {
  for (int signal_number : kEndingSignals) {
    struct sigaction now {};
    if (sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = remove_temp_and_reraise;
    sigemptyset(&handler.sa_mask);
    sigaction(signal_number, &handler, nullptr);
  }
}

bool write_all(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

void create_temp_file() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "$$temp$$.%d.%d", static_cast<int>(getpid()), attempt);
    int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      temp_name = name;
      temp_fd = fd;
      std::memcpy(signal_temp_name, name, sizeof signal_temp_name);
      remove_temp_on_ending_signals();
      return;
    }
    if (errno != EEXIST) break;
  }
  fatal_error(kMsgTempFile);
}
}  // namespace

void set_program_text(const std::string& text) {
  if (temp_fd < 0) create_temp_file();
  if (ftruncate(temp_fd, 0) != 0 || lseek(temp_fd, 0, SEEK_SET) != 0 ||
      !write_all(temp_fd, text.data(), text.size()) || lseek(temp_fd, 0, SEEK_SET) != 0) {
    fatal_error(kMsgTempFile);
  }
  program_source_fd = temp_fd;
}

void remove_temp_program() {
  if (!temp_name.empty()) {
    signal_temp_name[0] = '\0';
    unlink(temp_name.c_str());
    temp_name.clear();
  }
}

void close_program_source() {
  if (program_source_fd >= 0) {
    close(program_source_fd);
    if (program_source_fd == temp_fd) temp_fd = -1;
    program_source_fd = -1;
  }
}

}  // namespace quib
