#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quib {

bool occupy_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // /dev/null opened the other way round: reads of standard input and
    // writes of the other two fail with EBADF. The lowest free descriptor
    // is the one just found closed.
    int stand_in = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (stand_in < 0) return false;
    if (stand_in != fd) {
      if (dup2(stand_in, fd) != fd) return false;
      close(stand_in);
    }
  }
  return true;
}

}  // namespace quib
