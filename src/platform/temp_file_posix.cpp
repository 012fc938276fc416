/*
 * Exclusive creation and unlinking: the name goes at once, the data with the last descriptor.
 */
#include "platform/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace quib {

int create_private_file(const char* name) {
  return open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool release_file_name(const char* name) { return unlink(name) == 0; }

}  // namespace quib
