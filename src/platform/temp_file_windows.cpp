#include "platform/temp_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace quib {

// Windows cannot delete a file that is still open. _O_TEMPORARY has the
// system delete it when the descriptor closes, at the latest when the
// process ends, however it ends (an error, Ctrl-C, Ctrl-Break, the process
// ended from outside); and since the descriptor is not inherited, no
// command that `system` started keeps the file alive. _O_EXCL refuses any
// name that exists, a link included. Binary: the text is written and read
// back byte for byte.
int create_private_file(const char* name) {
  return _open(name, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY,
               _S_IREAD | _S_IWRITE);
}

// The name stays in the directory while the file is open, but nothing is
// left to do for it: the file goes with its descriptor.
bool release_file_name(const char*) { return true; }

}  // namespace quib
