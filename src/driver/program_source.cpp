#include "driver/program_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "driver/exit.h"
#include "platform/temp_file.h"
#include "runtime/limits.h"

namespace quib {
namespace {
// The temporary program file has a name of its own per run, and is created
// exclusively: a file or link of that name planted by someone else is never
// written through. Its name is let go of as soon as it is open, and the
// program is written and read through the descriptor, so no end of the
// run, however abrupt, leaves it behind. Only where the name could not be
// let go of is the file removed at shut-down.
std::string temp_name;
bool temp_name_kept = false;
int temp_fd = -1;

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
    int fd = create_private_file(name);
    if (fd >= 0) {
      temp_name = name;
      temp_name_kept = !release_file_name(name);
      temp_fd = fd;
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
  program_source_name = temp_name;
}

void remove_temp_program() {
  if (temp_name_kept) {
    unlink(temp_name.c_str());
    temp_name_kept = false;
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
