#include "plotdesk/savetarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

SaveTarget::SaveTarget(const QString& file) : name(QFile::encodeName(file)) {
  // The mode and the flags of fopen's "wb", without the emptying.
  constexpr mode_t kMode = 0666;
  do fd = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kMode);
  while (fd < 0 && errno == EINTR);
  created = fd >= 0;
  if (fd < 0 && errno == EEXIST) {
    do fd = open(name.constData(), O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
  }
  // A link to a file not yet there: the file is made where the link points, and
  // stays (the name to remove it by would be the link's).
  if (fd < 0 && errno == ENOENT) {
    do fd = open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, kMode);
    while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) return;
  FileIdOf(fd, &id);
  stream = fdopen(fd, "wb");
  if (stream) return;
  close(fd);
  fd = -1;
  if (created) unlink(name.constData());
  kept = true;  // nothing left to give up
}

SaveTarget::~SaveTarget() {
  if (kept) return;
  if (stream) std::fclose(stream);
  FileId now;
  if (created && FileIdOf(name.constData(), &now) && now == id) unlink(name.constData());
}

std::FILE* SaveTarget::Release() {
  std::FILE* s = stream;
  stream = nullptr;
  return s;
}

bool SaveTarget::Keep() {
  if (kept) return fd >= 0;
  kept = true;
  struct stat st;
  // A file just created is empty; a device or a FIFO has nothing to empty.
  if (created || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
  return ftruncate(fd, 0) == 0;
}
