#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quib {

bool occupy_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The stand-in is the root directory, open for reading: a read fails
    // with EISDIR, a write with EBADF, and reopening it by a name such as
    // /dev/stdout fails too (a device such as /dev/null would let those
    // through). It stays open across exec, so commands run by `system`
    // find the descriptor occupied as well. The lowest free descriptor is
    // the one just found closed.
    int stand_in = open("/", O_RDONLY | O_DIRECTORY);
    // Where the root cannot be read, /dev/null opened the other way round
    // still fails every transfer through the descriptor itself.
    if (stand_in < 0) stand_in = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (stand_in < 0) return false;
    if (stand_in != fd) {
      if (dup2(stand_in, fd) != fd) return false;
      close(stand_in);
    }
  }
  return true;
}

}  // namespace quib

namespace quib {

void set_standard_input_mode() {}

}  // namespace quib
