#include "plotline/save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console_text.h"
#include "platform/terminal.h"
#include "plotline/input_file.h"
#include "plotline/plotline.h"
#include "plotting/drawings.h"
#include "plotting/plotters.h"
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

// The replay loop; true when a key broke it off. A write error ends it too, and
// `error` keeps its reason while it is fresh.
bool Replay(Drawing& drawing, Plotter& plotter, const Keyboard& keys, int& error) {
  // On a screen the dots show as they come, not a buffer at a time.
  const bool screen = isatty(STDOUT_FILENO);
  for (unsigned n = 0;; ++n) {
    if (!plotter) {
      error = errno;
      break;
    }
    if (n % kKeyEvery == 0) {
      if (screen) std::fflush(stdout);
      if (keys.KeyWaiting()) break;
    }
    drawing >> plotter;
    std::putchar('.');
    if (!++drawing) break;
  }
  return keys.KeyWaiting();
}

}  // namespace

int Save(const DriverState& state, const char* name) {
  const char* input = state;
  FileId id;
  if (int error = CheckInput(input, &id)) {
    ReportInput(input, error);
    return kSaveFailed;
  }
  if (IsSameFile(name, id)) {
    std::string text = std::string("Ошибка: выходной файл `") + name + "' совпадает с входным\n";
    PutText(text.c_str(), stderr);
    return kSaveFailed;
  }
  OutStreamFile file(name);
  FileStream6470 os(file);
  if (!os) {
    PutText("Ошибка создания файла", stderr);
    file.Close();
    return kSaveNotCreated;
  }
  Keyboard keys;
  const Paper& paper = state;
  bool aborted;
  int error = 0;
  {
    DrawingHPGL drawing(
        input, Coord(paper.Origin.x + paper.Size.x / 2, paper.Origin.y + paper.Size.y / 2));
    Place(drawing, placement, paper);
    Plotter6470 plotter(os, paper, Coord(0, 0));
    aborted = Replay(drawing, plotter, keys, error);
    if (aborted) {
      keys.ReadKey();
      std::fputs("Aborted\n", stdout);
    }
  }
  // The closing commands' flush may have been the first write to fail.
  if (!error && !file) error = errno;
  errno = 0;
  if (!file.Close()) {
    if (!error) error = errno ? errno : EIO;
    Report("Ошибка записи файла", name, error);
    return kSaveFailed;
  }
  return kSaveDone;
}
