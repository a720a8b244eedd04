#include "plotdesk/drawinginput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <type_traits>

#include "platform/spooled_input.h"
#include "plotting/drawingkind.h"

namespace {

// The stdio buffer: large, since the interpreter reads a byte at a time.
constexpr size_t kBuffer = 1 << 16;

struct Source {
  int fd;
  std::shared_ptr<ReplayWorker::Control> control;
  long long size;
  long long position = 0;
};

ssize_t ReadSource(void* cookie, char* buf, size_t size) {
  auto* s = static_cast<Source*>(cookie);
  // A stop reads as the end of the file: whatever loop reads it, ends.
  if (s->control->stop) return 0;
  ssize_t n;
  do n = read(s->fd, buf, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) return -1;  // errno stays for the drawing's ReadError
  s->position += n;
  s->control->done = s->position;
  s->control->total = s->size;
  return n;
}

int SeekSource(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<Source*>(cookie);
  const off64_t at = lseek64(s->fd, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  s->position = at;
  // A rewound drawing is read from here again: an output's share starts anew.
  s->control->done = s->position;
  return 0;
}

int CloseSource(void* cookie) {
  auto* s = static_cast<Source*>(cookie);
  const int result = close(s->fd);
  delete s;
  return result;
}

// The stream over a file that can be read again (the input or its spool); it
// owns fd, and *read is its count, valid while it is open. Null with errno
// set when it cannot be made.
std::FILE* StopStream(int fd, std::shared_ptr<ReplayWorker::Control> control,
                      const Source** read) {
  struct stat st;
  const long long size = fstat(fd, &st) == 0 ? st.st_size : 0;
  auto* source = new Source{fd, std::move(control), size};
  *read = source;
  std::FILE* file =
      fopencookie(source, "rb", cookie_io_functions_t{ReadSource, nullptr, SeekSource, CloseSource});
  if (!file) {
    const int error = errno;
    CloseSource(source);
    errno = error;
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IOFBF, kBuffer);
  return file;
}

// An SVG document is read whole before its first element.
SvgGoOn ReadingAsked(const std::shared_ptr<ReplayWorker::Control>& control) {
  return [control](double share) {
    control->total = kSvgReadSteps;
    control->done = static_cast<long long>(share * kSvgReadSteps);
    return !control->stop;
  };
}

// The drawings' element loops (the interpreter's own, measuring, replaying) end
// at the next element once the worker's stop is set.
template <class Base>
class StoppableDrawing : public Base {
 public:
  template <class... Args>
  StoppableDrawing(std::FILE* file, std::shared_ptr<ReplayWorker::Control> control,
                   const Source* read, Args&&... args)
      : Base(file, std::forward<Args>(args)...), control(std::move(control)), read(read) {}
  StoppableDrawing(std::FILE* file, std::shared_ptr<ReplayWorker::Control> control,
                   const Source* read)
    requires std::is_same_v<Base, DrawingSVG>
      : Base(file, ReadingAsked(control)), control(std::move(control)), read(read) {}

  int operator++() override { return control->stop ? 0 : Base::operator++(); }
  // The share of the file read since the last rewind, unless the drawing is
  // replayed from what it holds (an SVG document), which tells its own.
  double Share() const override {
    const double own = Base::Share();
    if (own >= 0) return own;
    return read->size > 0 ? std::min(1.0, double(read->position) / double(read->size)) : -1;
  }

 private:
  std::shared_ptr<ReplayWorker::Control> control;
  const Source* read;  // the file's, which the drawing closes after this is gone
};

}  // namespace

OpenedDrawing OpenDrawing(const QString& name, const Coord& center,
                          std::shared_ptr<ReplayWorker::Control> control) {
  OpenedDrawing opened;
  SpoolControl spool;
  spool.stop = &control->stop;
  spool.done = &control->done;
  SpooledInput input(QFile::encodeName(name).constData(), spool);
  if (input.Error()) {
    opened.error = input.Error();
    opened.readFailed = input.FailedStep() == SpooledInput::Step::Read;
    return opened;
  }
  const Source* read = nullptr;
  std::FILE* file = StopStream(input.Release(), control, &read);
  if (!file) {
    opened.error = errno ? errno : ENOMEM;
  } else {
    opened.kind = DrawingKindOf(QFile::encodeName(name).toStdString(), file);
    opened.drawing = OpenDrawingAs<StoppableDrawing>(opened.kind, file, center, control, read);
  }
  return opened;
}
