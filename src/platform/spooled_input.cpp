#include "platform/spooled_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/temporary_file.h"

namespace {

constexpr std::size_t kCopyBuffer = 1 << 16;

// The name under which this process can open what descriptor fd holds.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Waits until the input has something (or has ended); false when stop turned true.
bool AwaitInput(int in, const std::atomic<bool>* stop) {
  for (;;) {
    if (stop && stop->load()) return false;
    pollfd p = {in, POLLIN, 0};
    if (poll(&p, 1, stop ? 100 : -1) != 0) return true;
  }
}

// A borrowed regular file is opened anew, at the same offset: reading then
// leaves the owner's offset alone and reads the file as its name means it now
// (a /proc/self/mem opened by the shell before exec reads as empty, this
// process's own fails with EIO). Without /proc the descriptor is copied.
int Reopen(int in) {
  int fd = open(DescriptorPath(in).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fcntl(in, F_DUPFD_CLOEXEC, 0);
  off_t at = lseek(in, 0, SEEK_CUR);
  if (at > 0) lseek(fd, at, SEEK_SET);
  return fd;
}

}  // namespace

SpooledInput::SpooledInput(const char* name, const SpoolControl& control) : path(name) {
  // A terminal named as the input must not become the controlling one. Given a
  // stop, a FIFO with no writer yet must not hold the open: it is made without
  // waiting, and the spooling waits for the input where stop is looked at.
  int in = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC | (control.stop ? O_NONBLOCK : 0));
  if (in < 0)
    Fail(Step::Open, errno);
  else
    Take(in, true, control);
}

SpooledInput::SpooledInput(int descriptor, const char* name) : path(name) {
  Take(descriptor, false, {});
}

SpooledInput::~SpooledInput() {
  if (fd >= 0) close(fd);
}

int SpooledInput::Release() {
  int held = fd;
  fd = -1;
  return held;
}

void SpooledInput::Fail(Step at, int err) {
  step = at;
  error = err ? err : EIO;
}

void SpooledInput::Take(int in, bool own, const SpoolControl& control) {
  struct stat st;
  if (fstat(in, &st) != 0) {
    Fail(Step::Open, errno);
  } else if (S_ISDIR(st.st_mode)) {
    Fail(Step::Open, EISDIR);
  } else if (S_ISREG(st.st_mode)) {
    fd = own ? in : Reopen(in);
    if (fd < 0)
      Fail(Step::Open, errno);
    else if (!own)
      path = DescriptorPath(fd);
    return;
  } else if (int err = Spool(in, control)) {
    Fail(Step::Read, err);
  }
  if (own) close(in);
}

// Copies the input to its end into a new spool; 0 or an errno value.
int SpooledInput::Spool(int in, const SpoolControl& control) {
  const std::atomic<bool>* stop = control.stop;
  int out = OpenTemporaryFile();
  if (out < 0) return errno;
  std::vector<char> buf(kCopyBuffer);
  off_t total = 0;
  int err = 0;
  for (;;) {
    if (stop && !AwaitInput(in, stop)) {
      err = ECANCELED;
      break;
    }
    ssize_t n = read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    // A standard input left non-blocking by its owner is waited on, not refused.
    if (n < 0 && errno == EAGAIN) {
      if (AwaitInput(in, stop)) continue;
      err = ECANCELED;
      break;
    }
    if (n < 0) err = errno;
    if (n <= 0) break;
    total += n;
    err = total > control.limit ? EFBIG : WriteAll(out, buf.data(), static_cast<std::size_t>(n));
    if (err) break;
    if (control.done) control.done->store(total);
  }
  if (!err && lseek(out, 0, SEEK_SET) != 0) err = errno;
  if (err) {
    close(out);
    return err;
  }
  fd = out;
  spooled = true;
  path = DescriptorPath(fd);
  return 0;
}
