#include "plotline/save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/console_text.h"
#include "platform/terminal.h"
#include "plotline/input_file.h"
#include "plotline/optimise.h"
#include "plotline/plotline.h"
#include "plotting/drawings.h"
#include "plotting/outputrun.h"
#include "plotting/resumestream6470.h"
#include "plotting/streams.h"

namespace {

void Report(const char* what, const char* name, int error) {
  std::string text = std::string(what) + " `" + name + "': " + std::strerror(error) + "\n";
  PutText(text.c_str(), stderr);
}

bool IsSameFile(const char* name, const FileId& input) {
  struct stat st;
  return stat(name, &st) == 0 && FileId{st.st_dev, st.st_ino} == input;
}

// Asking the terminal costs a system call, more than a whole element; a key is
// still seen within microseconds.
constexpr unsigned kKeyEvery = 64;

// Replays until the run ends or a key is waiting, one dot per element; true when
// a key broke it off (also one pressed after the last element).
bool Replay(OutputRun& run, const Keyboard& keys) {
  // On a screen the dots show as they come, not a buffer at a time.
  const bool screen = isatty(STDOUT_FILENO);
  while (!run.Ended()) {
    if (screen) std::fflush(stdout);
    if (keys.KeyWaiting()) break;
    const unsigned long before = run.Elements();
    run.Step(kKeyEvery);
    for (unsigned long n = before; n < run.Elements(); ++n) std::putchar('.');
  }
  return keys.KeyWaiting();
}

}  // namespace

SaveResult Save(const DriverState& state, const char* name) {
  const char* input = state;
  FileId id;
  if (int error = CheckInput(input, &id)) {
    ReportInput(input, error);
    return SaveResult::Failed;
  }
  if (IsSameFile(name, id)) {
    std::string text = std::string("Ошибка: выходной файл `") + name + "' совпадает с входным\n";
    PutText(text.c_str(), stderr);
    return SaveResult::Failed;
  }
  OutStreamFile file(name);
  FileStream6470 os(file);
  if (!os) {
    PutText("Ошибка создания файла", stderr);
    file.Close();
    return SaveResult::NotCreated;
  }
  Keyboard keys;
  const Paper& paper = state;
  int error;
  int readError;
  {
    DrawingHPGL drawing(
        input, Coord(paper.Origin.x + paper.Size.x / 2, paper.Origin.y + paper.Size.y / 2));
    Place(drawing, state.options.placement, paper);
    ResumeStream6470 resume(os, state.options.from);
    std::unique_ptr<OptimisedDrawing6470> optimised;
    if (state.options.optimise) optimised = Optimise(drawing, paper);
    Drawing& source = optimised ? *optimised : static_cast<Drawing&>(drawing);
    OutputRun run(source, resume, {paper, Coord(0, 0), OutputRun::Destination::File});
    if (Replay(run, keys)) {
      run.BreakOff();
      keys.ReadKey();
      std::fputs("Aborted\n", stdout);
    }
    error = run.Error();
    readError = drawing.ReadError();
  }
  // The closing commands' flush after a break-off may have been the first write
  // to fail.
  if (!error && !file) error = errno;
  errno = 0;
  if (!file.Close()) {
    if (!error) error = errno ? errno : EIO;
    Report("Ошибка записи файла", name, error);
    return SaveResult::Failed;
  }
  // What was read is saved and closed properly, but it is not the whole drawing.
  if (readError) {
    ReportRead(input, readError);
    return SaveResult::Failed;
  }
  return SaveResult::Done;
}
