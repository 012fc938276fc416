#include "platform/files.h"

#include <fcntl.h>
#include <io.h>

namespace quib {

int open_for_reading(const char* path) {
  // Binary: the C runtime's text mode would fold CR LF and stop at Ctrl-Z
  // itself, and the readers already do both, the same way on every platform.
  return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

}  // namespace quib
