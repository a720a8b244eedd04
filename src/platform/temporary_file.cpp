/*
 * Provides scratch files without a name and a write that carries on after partial writes. The
 * directory from the environment is tried first, then /tmp, and in each an unnamed file before a
 * named one that is unlinked.
 */
#include "platform/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// O_TMPFILE never has a name; where the file system cannot do that, a named
// file is unlinked at once.
int OpenIn(const std::string& dir) {
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only errors that suggest O_TMPFILE is unsupported lead to the named file; others, such as
  // ENOENT, return at once.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = dir + "/cm6470-spool-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

}  // namespace

int OpenTemporaryFile() {
  const std::string dir = TempDirectory();
  int fd = OpenIn(dir);
  if (fd < 0 && dir != "/tmp") fd = OpenIn("/tmp");
  return fd;
}

int WriteAll(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}
