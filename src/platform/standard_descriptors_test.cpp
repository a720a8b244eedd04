#include "platform/standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child, with the standard descriptors closed: each is taken again, a file
// opened afterwards gets another number, and reading the input or writing an
// output fails as on a closed descriptor. The child's status says which check
// failed (0: none).
int ClosedStandardDescriptorsChild() {
  for (int fd = 0; fd <= 2; ++fd) close(fd);
  HoldClosedStandardDescriptors();
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1) return 10 + fd;
  const int file = open("/dev/null", O_RDWR);
  if (file <= 2) return 20;
  char c = 'x';
  if (read(0, &c, 1) != -1 || errno != EBADF) return 30;
  if (write(1, &c, 1) != -1 || errno != EBADF) return 31;
  if (write(2, &c, 1) != -1 || errno != EBADF) return 32;
  return 0;
}

TEST(StandardDescriptors, ClosedOnesStayTakenAndStillFail) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(ClosedStandardDescriptorsChild());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Open ones are left as they are.
TEST(StandardDescriptors, OpenOnesAreLeftAlone) {
  const int flags = fcntl(1, F_GETFL);
  HoldClosedStandardDescriptors();
  EXPECT_EQ(fcntl(1, F_GETFL), flags);
}

}  // namespace
