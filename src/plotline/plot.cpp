#include "plotline/plot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/break_signal.h"
#include "platform/console_text.h"
#include "platform/l10n.h"
#include "platform/terminal.h"
#include "plotline/input_file.h"
#include "plotline/notices.h"
#include "plotline/optimise.h"
#include "plotline/plotline.h"
#include "plotline/resumehint.h"
#include "plotline/serial.h"
#include "plotline/silence.h"
#include "plotting/drawings.h"
#include "plotting/measuringstream6470.h"
#include "plotting/outputrun.h"
#include "plotting/outputtexts.h"
#include "plotting/resumestream6470.h"
#include "plotting/serialstream6470.h"
#include "plotting/timeleft.h"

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
      face = faces[num / 10][0];
      console.Write(faces[num / 10]);
    }
    if (++num > 40) num = 0;
  }
  // What the cell shows (a space before the first element).
  char Face() const { return face; }

 private:
  unsigned short num = 0;
  char face = ' ';
};

// Characters (not bytes) of a UTF-8 text.
std::size_t Characters(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// With -v: the percent the plotter has confirmed and the time left, after the
// indicator's cell, a few times a second. The cursor goes back to the cell each
// time, so the indicator and the endings are written as on the classic line.
class ProgressLine {
 public:
  // Columns before the cell.
  static constexpr std::size_t kCell = 11;

  ProgressLine(Console& console, const PlotReport& totals)
      : console(console),
        left(
            totals.bytes, totals.plotSeconds,
            [] {
              using namespace std::chrono;
              return duration<double>(steady_clock::now().time_since_epoch()).count();
            },
            totals.baud) {}

  void Start() { left.Start(); }
  // The plotter has confirmed this much of the stream.
  void Confirmed(const ResumeStream6470::Progress& p, double next) {
    left.Confirmed(p.bytes, p.seconds, next);
  }
  // silent: the seconds the plotter has not answered for, when it counts as silent.
  void Show(char face, double silent) {
    if (!left.Due()) return;
    char tail[96];
    if (silent > 0) {
      std::snprintf(tail, sizeof tail, Tr(" %d %%, плоттер не отвечает %s"), left.Percent(),
                    FormatDuration(silent).c_str());
    } else {
      std::snprintf(tail, sizeof tail, Tr(" %d %%, осталось %s"), left.Percent(),
                    FormatDuration(left.SecondsLeft()).c_str());
    }
    widest = std::max(widest, kCell + 1 + Characters(tail));
    const std::string start = std::string("\r") + Tr("Черчение - ");
    console.Write((start + face + tail + start).c_str());
  }
  // After an ending that begins two columns before the cell: blanks over what
  // the progress showed beyond it.
  void Cover(const char* ending) {
    const std::size_t end = kCell - 2 + Characters(ending);
    if (widest > end) console.Write(std::string(widest - end, ' ').c_str());
  }

 private:
  Console& console;
  TimeLeft left;
  std::size_t widest = 0;
};

// Follows the plotter's replies: the resume hint's line, the notice of a
// plotter that does not answer and, with -v, the progress line.
class Follow {
 public:
  Follow(ResumeStream6470& resume, const SerialStream6470& os, ProgressLine* line,
         SilenceNotice& silence)
      : resume(resume), os(os), line(line), silence(silence) {}
  // Only the resume hint's line and the notice. A line of long strokes keeps
  // the plotter busy: it is silent only past the time the model gives the line
  // the reply is awaited for.
  void Track() {
    resumeHint.At(StopLine());
    const ResumeStream6470::Progress p = resume.Confirm(os.Confirmed());
    const double next = resume.NextSeconds();
    silence.Look(os.Confirmed(), next > p.seconds ? next - p.seconds : 0);
  }
  // What the indicator's cell shows.
  char Face() const { return face; }
  // The first line of the whole stream the plotter has not confirmed; 0 while
  // nothing of a plot from its start is confirmed (nothing to go on with).
  unsigned long StopLine() const {
    const unsigned long line = resume.Original(os.Confirmed() + 1);
    return line > 1 ? line : 0;
  }
  void Update(const Indicator& indicator) {
    face = indicator.Face();
    Track();
    if (!line) return;
    line->Confirmed(resume.Confirm(os.Confirmed()), resume.NextSeconds());
    line->Show(indicator.Face(), silence.SilentFor());
  }

 private:
  ResumeStream6470& resume;
  const SerialStream6470& os;
  ProgressLine* line;
  SilenceNotice& silence;
  char face = ' ';
};

void Report(const std::string& text) { PutText((text + "\n").c_str(), stderr); }

// The time-out only bounds how late a line lost without a sign is noticed.
constexpr int kWaitMs = 200;

// Replays until the drawing has run out, a key is waiting or the line is lost,
// one element at a time so that a key is seen before every element.
void Replay(OutputRun& run, const Keyboard* keys, Console& console, bool quiet, Follow& follow) {
  Indicator indicator;
  while (!run.Replayed() && !run.Ended()) {
    if (DeferredBreak::Pending() || (keys && keys->KeyWaiting())) return;
    const unsigned long before = run.Elements();
    const OutputRun::Status status = run.Step(1);
    if (!quiet && run.Elements() != before) indicator.Step(console);
    follow.Update(indicator);
    if (status == OutputRun::Status::Waiting && !run.Replayed()) {
      run.Wait(kWaitMs, keys ? keys->WaitHandle() : -1);
    }
  }
}

// After the closing line: the plotter's last ready reply, or nothing after a
// break-off.
void AwaitFinal(OutputRun& run, Follow& follow) {
  while (!run.Ended()) {
    if (DeferredBreak::Pending()) {
      run.BreakOff();
      return;
    }
    if (run.Step(1) == OutputRun::Status::Waiting) run.Wait(kWaitMs);
    follow.Track();
  }
}

}  // namespace

PlotResult Plot(const DriverState& state, OutputJob& job, const PlotReport* totals) {
  const char* input = state;
  if (int err = CheckInput(job.Name().c_str())) {
    ReportInput(input, err);
    return PlotResult::Failed;
  }
  const DriverState::Options& options = state.options;
  SerialStream6470 os(static_cast<const SerialParams&>(state),
                      std::make_unique<DosSerialPort>(options.fossil));
  if (os.Failed()) {
    Report(Tr(OutputTexts::kPortNotOpened) + std::string(os.Port().Error()));
    return PlotResult::Failed;
  }
  std::unique_ptr<Keyboard> keys;
  if (!options.quiet) keys = std::make_unique<Keyboard>();
  Console console;
  bool lost;
  DrawingEnd end;
  unsigned long stopped = 0;  // the resume line when the plot ended early
  {
    Drawing& drawing = OpenInput(job, input);
    ResumeStream6470 resume(os, options.from);
    // The model's time of each line: for the time left, and for how long the
    // plotter may take to answer a line.
    MeasuringStream6470 tap(options.motion, DosSerialPort::LineBaud(state.sio, options.fossil));
    resume.Tap(&tap);
    std::unique_ptr<ProgressLine> progress;
    if (options.progress && totals && !options.quiet)
      progress = std::make_unique<ProgressLine>(console, *totals);
    const Follow* followed = nullptr;
    SilenceNotice silence(
        static_cast<const DosSerialPort&>(os.Port()).Where(),
        DosSerialPort::LineBaud(state.sio, options.fossil), !options.quiet,
        options.quiet ? std::function<void()>() : [&] {
          console.Write((std::string(Tr("Черчение - ")) + followed->Face() + "\b").c_str());
        });
    Follow follow(resume, os, progress.get(), silence);
    followed = &follow;
    Optimise(job, [&keys] { return DeferredBreak::Pending() || (keys && keys->KeyWaiting()); });
    OutputRun run(job.Source(), resume, job.RunSettings(OutputRun::Destination::Plotter));
    if (!options.quiet) console.Write(Tr("Черчение - "));
    if (progress) progress->Start();
    Replay(run, keys.get(), console, options.quiet, follow);
    lost = run.State() == OutputRun::Status::LineLost;
    // Taken before a break-off's closing commands, which are no line of the plot.
    const unsigned long stopLine = follow.StopLine();
    // A break signal ends the plot as a key does, quiet or not: the plotter
    // still gets its closing commands.
    const bool signalled = DeferredBreak::Pending() != 0;
    const bool key = !options.quiet && !lost && !signalled && keys->KeyWaiting();
    const bool brokenOff = !lost && (signalled || key);
    if (lost || brokenOff) resumeHint.At(stopLine);
    if (brokenOff) {
      if (key) keys->ReadKey();
      run.BreakOff();
    }
    if (!options.quiet) {
      console.Write("\b\b");
      const char* ending =
          lost || brokenOff ? Tr("прервано!") : Tr("завершено. Ждем завершения плоттером");
      console.Write(ending);
      if (progress) progress->Cover(ending);
      console.Write("\r\n");
    }
    if (!brokenOff) AwaitFinal(run, follow);
    lost = run.State() == OutputRun::Status::LineLost;
    end = EndOf(drawing);
    NoteRun(run, job.Optimised());
    if (run.State() != OutputRun::Status::Done) stopped = brokenOff ? stopLine : follow.StopLine();
  }
  resumeHint.At(0);
  if (lost) Report(Tr(OutputTexts::kLineLost) + std::string(os.Port().Error()));
  if (stopped) std::fputs(resumeHint.Text(stopped).c_str(), stderr);
  if (lost) return PlotResult::Failed;
  if (ReportEnd(input, end)) return PlotResult::Failed;
  return PlotResult::Plotted;
}
