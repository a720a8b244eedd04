#include "plotline/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/break_signal.h"

namespace {

bool IsDash(const char* name) { return std::strcmp(name, "-") == 0; }

}  // namespace

bool OutputFileId(const char* name, FileId* id) {
  return IsDash(name) ? FileIdOf(STDOUT_FILENO, id) : FileIdOf(name, id);
}

bool IsStandardOutput(const char* name) {
  if (IsDash(name)) return true;
  FileId out, named;
  return FileIdOf(STDOUT_FILENO, &out) && OutputFileId(name, &named) && named == out;
}

// A FIFO opens for writing only once a reader has it open. A break signal while
// the output runs only sets a mark, so open() would go on waiting after Ctrl-C:
// ask without waiting, and look for the mark between tries.
std::FILE* OpenFifo(const char* name) {
  constexpr int kRetryMs = 50;
  for (;;) {
    const int fd = open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      // Replaced by a plain file meanwhile: opened as any other output is.
      if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        close(fd);
        return std::fopen(name, "wb");
      }
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      std::FILE* file = fdopen(fd, "wb");
      if (!file) close(fd);
      return file;
    }
    if (errno != ENXIO) return nullptr;
    if (DeferredBreak::Pending()) {
      errno = EINTR;
      return nullptr;
    }
    poll(nullptr, 0, kRetryMs);
  }
}

// Through a copy of descriptor 1: opening "/dev/stdout" again would truncate a
// file that ">>" appends to, and the file's own close reports a late write error.
std::FILE* OpenOutput(const char* name) {
  if (!IsStandardOutput(name)) {
    struct stat st;
    if (stat(name, &st) == 0 && S_ISFIFO(st.st_mode)) return OpenFifo(name);
    return std::fopen(name, "wb");
  }
  const int fd = dup(STDOUT_FILENO);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

std::FILE* TextStreamFor(const char* outfile) {
  if (!outfile || !IsStandardOutput(outfile)) return stdout;
  FileId out, err;
  const bool errIsOut = FileIdOf(STDOUT_FILENO, &out) && FileIdOf(STDERR_FILENO, &err) &&
                        out == err;
  return errIsOut ? nullptr : stderr;
}
