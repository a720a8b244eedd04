#include "plotline/plot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/console_text.h"
#include "platform/terminal.h"
#include "plotline/input_file.h"
#include "plotline/plotline.h"
#include "plotline/serial.h"
#include "plotting/drawings.h"
#include "plotting/outputrun.h"
#include "plotting/serialstream6470.h"

namespace {

// The console: the terminal, so that the progress shows when the standard output
// is redirected; the error stream when there is none.
class Console {
 public:
  Console() : fd(open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC)) {}
  ~Console() {
    if (fd >= 0) close(fd);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(const char* utf8) {
    std::string text = ConsoleText(utf8);
    const char* p = text.data();
    size_t left = text.size();
    while (left) {
      ssize_t n = write(fd >= 0 ? fd : 2, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      p += n;
      left -= static_cast<size_t>(n);
    }
  }

 private:
  int fd;
};

// The progress indicator: one character every 10 elements in the same screen cell,
// ".", "o", "O", "o" and "." again over a cycle of 41.
class Indicator {
 public:
  void Step(Console& console) {
    if (num % 10 == 0) {
      static const char* const faces[] = {".\b", "o\b", "O\b", "o\b", ".\b"};
      console.Write(faces[num / 10]);
    }
    if (++num > 40) num = 0;
  }

 private:
  unsigned short num = 0;
};

void Report(const std::string& text) { PutText((text + "\n").c_str(), stderr); }

// The time-out only bounds how late a line lost without a sign is noticed.
constexpr int kWaitMs = 200;

// Replays until the drawing has run out, a key is waiting or the line is lost,
// one element at a time so that a key is seen before every element.
void Replay(OutputRun& run, const Keyboard* keys, Console& console, bool quiet) {
  Indicator indicator;
  while (!run.Replayed() && !run.Ended()) {
    if (keys && keys->KeyWaiting()) return;
    const unsigned long before = run.Elements();
    const OutputRun::Status status = run.Step(1);
    if (!quiet && run.Elements() != before) indicator.Step(console);
    if (status == OutputRun::Status::Waiting && !run.Replayed()) {
      run.Wait(kWaitMs, keys ? keys->WaitHandle() : -1);
    }
  }
}

// After the closing line: the plotter's last ready reply, or nothing after a
// break-off.
void AwaitFinal(OutputRun& run) {
  while (!run.Ended()) {
    if (run.Step(1) == OutputRun::Status::Waiting) run.Wait(kWaitMs);
  }
}

}  // namespace

PlotResult Plot(const DriverState& state) {
  const char* input = state;
  if (int err = CheckInput(input)) {
    ReportInput(input, err);
    return PlotResult::Failed;
  }
  const DriverState::Options& options = state.options;
  SerialStream6470 os(static_cast<const SerialParams&>(state),
                      std::make_unique<DosSerialPort>(options.fossil));
  if (os.Failed()) {
    Report(std::string("Не удалось открыть порт ") + os.Port().Error());
    return PlotResult::Failed;
  }
  std::unique_ptr<Keyboard> keys;
  if (!options.quiet) keys = std::make_unique<Keyboard>();
  Console console;
  const Paper& paper = state;
  bool lost;
  int readError;
  {
    DrawingHPGL drawing(
        input, Coord(paper.Origin.x + paper.Size.x / 2, paper.Origin.y + paper.Size.y / 2));
    Place(drawing, options.placement, paper);
    OutputRun run(drawing, os, {paper, Coord(0, 0), OutputRun::Destination::Plotter});
    if (!options.quiet) console.Write("Черчение - ");
    Replay(run, keys.get(), console, options.quiet);
    lost = run.State() == OutputRun::Status::LineLost;
    if (!options.quiet) {
      console.Write("\b\b");
      if (lost || keys->KeyWaiting()) {
        if (!lost) keys->ReadKey();
        console.Write("прервано!");
        run.BreakOff();
      } else {
        console.Write("завершено. Ждем завершения плоттером");
      }
      console.Write("\r\n");
    }
    AwaitFinal(run);
    lost = run.State() == OutputRun::Status::LineLost;
    readError = drawing.ReadError();
  }
  if (lost) {
    Report(std::string("Связь с плоттером потеряна: ") + os.Port().Error());
    return PlotResult::Failed;
  }
  if (readError) {
    ReportRead(input, readError);
    return PlotResult::Failed;
  }
  return PlotResult::Plotted;
}
