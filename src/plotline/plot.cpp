#include "plotline/plot.h"

#include <fcntl.h>
#include <poll.h>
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
#include "plotting/plotters.h"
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

// Sleeps until a byte may have come from the plotter or a key was pressed. The
// time-out only bounds how late a line lost without a sign is noticed.
void WaitForPlotterOrKey(const SerialStream6470& os, const Keyboard* keys) {
  pollfd p[2] = {{os.Port().WaitHandle(), POLLIN, 0}, {keys ? keys->WaitHandle() : -1, POLLIN, 0}};
  poll(p, 2, 200);
}

// After the closing line: waits for the plotter's last ready reply (or for
// nothing, after NoWait); false when the line is gone.
bool AwaitFinal(SerialStream6470& os) {
  while (!os) {
    if (os.Failed()) return false;
    WaitForPlotterOrKey(os, nullptr);
  }
  return true;
}

}  // namespace

int Plot(const DriverState& state) {
  const char* input = state;
  if (int err = CheckInput(input)) {
    ReportInput(input, err);
    return 0;
  }
  SerialStream6470 os(static_cast<const SerialParams&>(state),
                      std::make_unique<DosSerialPort>(fossil));
  if (os.Failed()) {
    Report(std::string("Не удалось открыть порт ") + os.Port().Error());
    return 0;
  }
  std::unique_ptr<Keyboard> keys;
  if (!quiet) keys = std::make_unique<Keyboard>();
  Console console;
  const Paper& paper = state;
  bool lost = false;
  {
    DrawingHPGL drawing(
        input, Coord(paper.Origin.x + paper.Size.x / 2, paper.Origin.y + paper.Size.y / 2));
    Place(drawing, placement, paper);
    Plotter6470 plotter(os, paper, Coord(0, 0));
    Indicator indicator;
    if (!quiet) console.Write("Черчение - ");
    for (;;) {
      if (keys && keys->KeyWaiting()) break;
      if (!plotter) {  // waiting for the plotter's handshake
        if (os.Failed()) {
          lost = true;
          break;
        }
        WaitForPlotterOrKey(os, keys.get());
        continue;
      }
      drawing >> plotter;
      if (!quiet) indicator.Step(console);
      if (!++drawing) break;
    }
    if (!quiet) {
      console.Write("\b\b");
      if (lost || keys->KeyWaiting()) {
        if (!lost) keys->ReadKey();
        console.Write("прервано!");
        os.NoWait(1);
      } else {
        console.Write("завершено. Ждем завершения плоттером");
      }
      console.Write("\r\n");
    }
    // The closing line goes out here; wait for the plotter's last reply without
    // spinning, before the plotter's own wait finds it ready.
    plotter.Close();
    if (!lost && !AwaitFinal(os)) lost = true;
  }
  if (lost) {
    Report(std::string("Связь с плоттером потеряна: ") + os.Port().Error());
    return 0;
  }
  return 1;
}
