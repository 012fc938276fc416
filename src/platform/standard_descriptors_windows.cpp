#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <io.h>

namespace quib {

bool occupy_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    // NUL opened the other way round fails every transfer through the
    // descriptor: a read of standard input, a write of the other two. The
    // lowest free descriptor is the one just found closed.
    int stand_in = _open("NUL", fd == 0 ? _O_WRONLY : _O_RDONLY);
    if (stand_in < 0) return false;
    if (stand_in != fd) {
      if (_dup2(stand_in, fd) != 0) return false;
      _close(stand_in);
    }
  }
  return true;
}

void set_standard_input_mode() { _setmode(0, _O_BINARY); }

}  // namespace quib
