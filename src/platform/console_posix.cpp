/*
 * Reads one byte from the controlling terminal, whatever standard input is, restoring the saved
 * terminal settings afterwards.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace quib {

void wait_for_key() {
  int fd = open("/dev/tty", O_RDONLY | O_NOCTTY);
  if (fd < 0) return;
  termios saved;
  if (tcgetattr(fd, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    // Block until one byte arrives, with no timeout.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    char key;
    [[maybe_unused]] ssize_t n = read(fd, &key, 1);
    tcsetattr(fd, TCSANOW, &saved);
  }
  close(fd);
}

}  // namespace quib
