// Output of the drawing to the plotter and to .647 files, through the output dialog.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <memory>

#include "platform/file_id.h"
#include "plotdesk/messages.h"
#include "plotdesk/outputdialog.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/progresspicture.h"
#include "plotdesk/qtserialport.h"
#include "plotting/drawings.h"
#include "plotting/measuringstream6470.h"
#include "plotting/optimiseddrawing6470.h"
#include "plotting/outputrun.h"
#include "plotting/plotreport.h"
#include "plotting/resumestream6470.h"
#include "plotting/serialstream6470.h"
#include "plotting/streams.h"
#include "plotting/timeleft.h"

namespace {

// The drawing in an order with less pen-up travel; null after a notice when it is
// too large to hold, the drawing rewound to go out as it is.
std::unique_ptr<OptimisedDrawing6470> Optimised(PlotWindow* owner, Drawing& drawing,
                                                const Paper& paper) {
  std::unique_ptr<OptimisedDrawing6470> optimised;
  // Reading the whole drawing takes long for a large one: on the worker.
  owner->ReplayAside([&] {
    optimised = std::make_unique<OptimisedDrawing6470>(drawing, paper, Coord(0, 0));
    drawing.Rewind();
  });
  if (optimised->Held()) return optimised;
  ui::MessageBox(owner, "Чертеж слишком велик для оптимизации: порядок файла сохранен",
                 "Вывод чертежа");
  return nullptr;
}

}  // namespace

int PlotWindow::Output(Stream6470& os, OutputRun::Destination destination, QIODevice* line,
                       const OutputHooks& hooks) {
  const DrawingLease sending(*this);  // repaints meanwhile must not rewind it
  drawing->Rewind();
  std::unique_ptr<OptimisedDrawing6470> optimised;
  if (optimise) optimised = Optimised(this, *drawing, paper);
  Drawing& source = optimised ? *optimised : *drawing;
  if (hooks.before) {
    hooks.before(source);
    source.Rewind();
  }
  OutputRun run(source, os, {paper, Coord(0, 0), destination});
  int code;
  {
    OutputDialog dialog(this, run);
    dialog.WakeOn(line);
    if (hooks.dialog) hooks.dialog(dialog);
    code = dialog.exec();
  }
  if (hooks.ended) hooks.ended();
  // Broken off by the user: the closing line goes out, and nobody waits for it.
  run.BreakOff();
  return code;
}

void PlotWindow::Plot() { PlotFrom(1); }

void PlotWindow::Resume() {
  if (const unsigned long line = ResumeLine()) PlotFrom(line);
}

PlotWindow::ResumePoint PlotWindow::StreamNow(unsigned long line) const {
  return {line, readSerial, paper, placement, optimise, extended};
}

unsigned long PlotWindow::ResumeLine() const {
  const ResumePoint now = StreamNow(resumePoint.line);
  const Paper &a = now.paper, &b = resumePoint.paper;
  const bool samePaper = a.Origin == b.Origin && a.Size == b.Size && a.MLeft == b.MLeft &&
                         a.MRight == b.MRight && a.MTop == b.MTop && a.MBottom == b.MBottom;
  const bool same = loaded && now.reading == resumePoint.reading && samePaper &&
                    now.placement == resumePoint.placement &&
                    now.optimise == resumePoint.optimise && now.extended == resumePoint.extended;
  return same ? resumePoint.line : 0;
}

namespace {

// Nothing waits in a measuring pass: each step replays a good part of it, and
// the window's events are looked at about this often.
constexpr unsigned kMeasureBudget = 1u << 12;
constexpr int kMeasureSliceMs = 50;

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void PlotWindow::PlotFrom(unsigned long from) {
  if (!Settle()) return;
  auto port = std::make_unique<DeskSerialPort>();
  DeskSerialPort& line = *port;
  SerialStream6470 os(serial, std::move(port));
  // A port that is not there would leave the dialog waiting for a plotter that
  // can never answer: say so instead.
  if (os.Failed()) {
    ui::MessageBox(this, QString("Не удалось открыть порт ") + os.Port().Error(), "Ошибка");
    return;
  }
  // The stream goes out from `from` on; a measuring pass over the same gives
  // the totals of the percent and the time left.
  ResumeStream6470 resume(os, from);
  MeasuringStream6470 tap(MotionParams(), serial.BaudRate);
  resume.Tap(&tap);
  // The picture shows what an earlier plot drew and what this one has confirmed.
  // Shown faint at once: a plotter slow to answer has drawn nothing yet.
  if (!pictureSize.isEmpty()) {
    plotted = std::make_unique<ProgressPicture>(pictureSize, paper);
    update();
  }
  auto drawn = [this](const std::string& l) {
    if (plotted) plotted->Line(l);
  };
  resume.KeepText(plotted != nullptr);
  resume.OnSkipped(drawn);
  PlotReport totals;
  std::unique_ptr<TimeLeft> left;
  unsigned long stopped = 0;
  OutputHooks hooks;
  hooks.before = [&](Drawing& source) {
    MeasuringStream6470 measured(MotionParams(), serial.BaudRate);
    ResumeStream6470 counted(measured, from);
    OutputRun pass(source, counted, {paper, Coord(0, 0), OutputRun::Destination::File});
    // A large drawing takes a second or more: the window still repaints and
    // follows a resize meanwhile (the lease keeps the drawing to this pass); the
    // user's input waits for the dialog.
    QElapsedTimer slice;
    slice.start();
    while (!pass.Ended()) {
      pass.Step(kMeasureBudget);
      if (slice.elapsed() < kMeasureSliceMs) continue;
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      slice.restart();
    }
    totals = MakePlotReport(measured, static_cast<long>(pass.Elements()), serial.BaudRate);
    left = std::make_unique<TimeLeft>(totals.bytes, totals.plotSeconds, SteadySeconds,
                                      totals.baud);
  };
  hooks.dialog = [&](OutputDialog& dialog) {
    dialog.OnTick([&] {
      const ResumeStream6470::Progress p = resume.Confirm(os.Confirmed(), drawn);
      left->Confirmed(p.bytes, p.seconds, resume.NextSeconds());
      if (!left->Due()) return;
      if (plotted && plotted->Flush()) update();
      dialog.ShowProgress(QString("%1 %, осталось %2")
                              .arg(left->Percent())
                              .arg(QString::fromStdString(FormatDuration(left->SecondsLeft()))));
    });
  };
  // Before a break-off's closing line, whose reply answers no line of the plot.
  hooks.ended = [&] { stopped = resume.Original(os.Confirmed() + 1); };
  int code = Output(resume, OutputRun::Destination::Plotter, line.Device(), hooks);
  // After a break-off the closing line is still on its way.
  line.Drain(DeskSerialPort::kDrainMs);
  plotted.reset();
  update();
  // Nothing confirmed of a plot from its start leaves nothing to go on with.
  resumePoint = StreamNow(code == QDialog::Accepted || stopped <= 1 ? 0 : stopped);
  if (code == OutputDialog::Lost) {
    ui::MessageBox(this, QString("Связь с плоттером потеряна: ") + os.Port().Error(), "Ошибка");
  }
}


int PlotWindow::Save(const QString& name) {
  if (!Settle()) return 0;
  // Creating the output would empty the file the drawing is being read from.
  if (!fileName.isEmpty() &&
      SameFile(QFile::encodeName(name).constData(), QFile::encodeName(fileName).constData())) {
    ui::MessageBox(this, "Ошибка: выходной файл `" + name + "' совпадает с входным",
                   "Ошибка записи");
    return 0;
  }
  OutStreamFile file(QFile::encodeName(name).constData());
  FileStream6470 os(file);
  if (!file) {
    ui::MessageBox(this, "Ошибка создания файла", "Ошибка записи");
    return 0;
  }
  int code = Output(os, OutputRun::Destination::File, nullptr);
  // The plotter's closing line may be the first write to fail, and the file's
  // last bytes go out only now.
  if (!file.Close() || code == OutputDialog::Lost) {
    ui::MessageBox(this, "Ошибка записи файла `" + name + "'", "Ошибка записи");
  }
  return code;
}
