#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

void HoldClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // Write-only for the input, read-only for the outputs: the wrong way for each.
    const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    // open() takes the lowest free number, which is fd itself.
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}
