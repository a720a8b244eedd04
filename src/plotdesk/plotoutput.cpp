// Output of the drawing to the plotter and to .647 files, through the output dialog.

#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <cmath>
#include <memory>

#include "platform/file_id.h"
#include "platform/l10n.h"
#include "plotdesk/messages.h"
#include "plotdesk/outputdialog.h"
#include "plotdesk/outputoutcome.h"
#include "plotdesk/plotindicator.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/progresspicture.h"
#include "plotdesk/qtserialport.h"
#include "plotdesk/savetarget.h"
#include "plotting/answerwatch.h"
#include "plotting/drawings.h"
#include "plotting/measuringstream6470.h"
#include "plotting/outputjob.h"
#include "plotting/outputrun.h"
#include "plotting/outputtexts.h"
#include "plotting/plotreport.h"
#include "plotting/resumestream6470.h"
#include "plotting/streamestimate.h"
#include "plotting/serialstream6470.h"
#include "plotting/streams.h"
#include "plotting/timeleft.h"

namespace {

// With optimise, the job's drawing in an order with less pen-up travel; after a
// notice when it is too large to hold, the drawing goes out as it is. False when
// the user broke the reading off.
bool Prepared(PlotWindow* owner, OutputJob& job) {
  if (!job.Settings().optimise) return true;
  // Reading the whole drawing takes long for a large one: on the worker. A stop
  // ends the drawing's reading early (its reads end the file), and its ordering.
  if (!owner->ReplayAside([&](const std::atomic<bool>& stop) {
        job.Prepare([&stop] { return bool(stop); });
      })) {
    return false;
  }
  if (job.Prepare() != OutputJob::Prepared::TooLarge) return true;
  ui::MessageBox(owner, Tr(OutputTexts::kTooLarge),
                 Tr("Вывод чертежа"));
  return true;
}

}  // namespace

int PlotWindow::Output(Stream6470& os, OutputRun::Destination destination, QIODevice* line,
                       const OutputHooks& hooks, unsigned long from) {
  // Repaints meanwhile must not rewind the drawing: the job holds it.
  OutputJob job(*drawing, JobSettings(from), this);
  FollowJob(job);
  if (!Prepared(this, job)) return QDialog::Rejected;
  if (hooks.before && !hooks.before(job)) return QDialog::Rejected;
  if (hooks.start && !hooks.start()) return OutputDialog::Lost;
  Drawing& source = job.Source();
  OutputRun run(source, os, job.RunSettings(destination));
  job.Follow(run);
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

void PlotWindow::FollowJob(OutputJob& job) {
  jobShare = -1;
  job.OnProgress([this](double share) { jobShare = share; });
}

OutputSettings PlotWindow::JobSettings(unsigned long from) const {
  OutputSettings settings;
  settings.paper = paper;
  settings.placement = placement;
  settings.optimise = optimise;
  settings.tolerance = tolerance;
  settings.from = from;
  settings.motion = motion;
  settings.baud = serial.BaudRate;
  return settings;
}

PlotWindow::ResumePoint PlotWindow::StreamNow(unsigned long line) const {
  return {line, readSerial, paper, placement, optimise, tolerance, extended};
}

unsigned long PlotWindow::ResumeLine() const {
  const ResumePoint now = StreamNow(resumePoint.line);
  const Paper &a = now.paper, &b = resumePoint.paper;
  const bool samePaper = a.Origin == b.Origin && a.Size == b.Size && a.MLeft == b.MLeft &&
                         a.MRight == b.MRight && a.MTop == b.MTop && a.MBottom == b.MBottom;
  const bool same = loaded && now.reading == resumePoint.reading && samePaper &&
                    now.placement == resumePoint.placement &&
                    now.optimise == resumePoint.optimise &&
                    (!now.optimise || now.tolerance == resumePoint.tolerance) &&
                    now.extended == resumePoint.extended;
  return same ? resumePoint.line : 0;
}

namespace {

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void PlotWindow::TellAnswers(AnswerWatch& answers, unsigned long confirmed, double now,
                             double busy, const std::string& where, long baud) {
  const double since = answers.Since(now);
  switch (answers.Look(confirmed, now, busy)) {
    case AnswerWatch::Event::Silent:
      // Short enough for the status bar: what to check first.
      emit OutputHint(QString::fromUtf8(Tr("Плоттер не отвечает %1 с: проверьте питание, кабель, "
                                           "скорость %2 бод и порт %3; ждем, «Прервать» прерывает "
                                           "черчение"))
                          .arg(std::lround(answers.Since(now)))
                          .arg(baud)
                          .arg(QString::fromStdString(where)));
      break;
    case AnswerWatch::Event::Answered:
      emit OutputHint(QString::fromUtf8(Tr("Плоттер ответил через %1 с, черчение продолжается"))
                          .arg(std::lround(since)));
      break;
    case AnswerWatch::Event::None:
      break;
  }
}

void PlotWindow::PlotFrom(unsigned long from) {
  if (!Settle()) return;
  auto port = std::make_unique<DeskSerialPort>(QFile::encodeName(device).toStdString());
  DeskSerialPort& line = *port;
  SerialStream6470 os(serial, std::move(port));
  // A port that is not there would leave the dialog waiting for a plotter that
  // can never answer: say so instead.
  if (os.Failed()) {
    ui::MessageBox(this, QString(Tr(OutputTexts::kPortNotOpened)) + os.Port().Error(), Tr("Ошибка"));
    return;
  }
  // The stream goes out from `from` on; a measuring pass over the same gives
  // the totals of the percent and the time left.
  ResumeStream6470 resume(os, from);
  MeasuringStream6470 tap(motion, serial.BaudRate);
  resume.Tap(&tap);
  // The picture shows what an earlier plot drew and what this one has confirmed.
  // Shown faint at once: a plotter slow to answer has drawn nothing yet.
  // The picture of what is confirmed is laid over the whole sheet.
  FitView();
  const WinRect area = MarginArea(SheetRect());
  if (picture.isNull() ? false : area.Width() >= 2 && area.Height() >= 2) {
    plotted = std::make_unique<ProgressPicture>(QSize(area.Width(), area.Height()), paper);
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
  hooks.before = [&](OutputJob& job) {
    // A large drawing takes a second or more: on the worker, while the window
    // answers and the user may break off (the lease keeps the drawing to this pass).
    if (!ReplayAside([&](const std::atomic<bool>& stop) { job.MeasureSent(&totals, &stop); }))
      return false;
    left = std::make_unique<TimeLeft>(totals.bytes, totals.plotSeconds, SteadySeconds,
                                      totals.baud);
    return true;
  };
  QElapsedTimer took;
  AnswerWatch answers;
  hooks.dialog = [&](OutputDialog& dialog) {
    took.start();
    dialog.OnTick([&] {
      const double now = SteadySeconds();
      const ResumeStream6470::Progress p = resume.Confirm(os.Confirmed(), drawn);
      // A line of long strokes keeps the plotter busy for the model's time.
      const double next = resume.NextSeconds();
      TellAnswers(answers, os.Confirmed(), now, next > p.seconds ? next - p.seconds : 0,
                  line.Where(), serial.BaudRate);
      left->Confirmed(p.bytes, p.seconds, next);
      if (!left->Due()) return;
      if (totals.bytes > 0) dialog.Indicator()->SetShare(double(p.bytes) / double(totals.bytes));
      if (plotted && plotted->Flush()) update();
      const bool silent = answers.Silent();
      dialog.ShowProgress(
          QString::fromUtf8(silent ? Tr("%1 %, плоттер не отвечает %2") : Tr("%1 %, осталось %2"))
              .arg(left->Percent())
              .arg(QString::fromStdString(
                  FormatDuration(silent ? answers.Since(now) : left->SecondsLeft()))));
    });
  };
  // Before a break-off's closing line, whose reply answers no line of the plot.
  bool sent = false;
  hooks.ended = [&] {
    sent = true;
    stopped = resume.Original(os.Confirmed() + 1);
  };
  int code = Output(resume, OutputRun::Destination::Plotter, line.Device(), hooks, from);
  plotted.reset();
  update();
  // Broken off before anything was sent: the port closes, and a plot to go on
  // with stays offered.
  if (!sent) return;
  // After a break-off the closing line is still on its way.
  line.Drain(DeskSerialPort::kDrainMs);
  // Nothing confirmed of a plot from its start leaves nothing to go on with.
  resumePoint = StreamNow(code == QDialog::Accepted || stopped <= 1 ? 0 : stopped);
  OutputOutcome outcome;
  outcome.kind = code == QDialog::Accepted ? OutputOutcome::Plotted
                 : code == OutputDialog::Lost ? OutputOutcome::LineLost
                                              : OutputOutcome::PlotBrokenOff;
  outcome.seconds = took.isValid() ? took.elapsed() / 1000.0 : 0;
  outcome.line = resumePoint.line;
  emit OutputEnded(OutcomeText(outcome));
  if (code == OutputDialog::Lost) {
    ui::MessageBox(this, QString(Tr(OutputTexts::kLineLost)) + os.Port().Error(), Tr("Ошибка"));
  }
}


int PlotWindow::Save(const QString& name) {
  if (!Settle()) return 0;
  // Creating the output would empty the file the drawing is being read from.
  if (!fileName.isEmpty() &&
      SameFile(QFile::encodeName(name).constData(), QFile::encodeName(fileName).constData())) {
    ui::MessageBox(this, Tr(OutputTexts::kSameFileBefore) + name + Tr(OutputTexts::kSameFileAfter),
                   Tr("Ошибка записи"));
    return 0;
  }
  // Opened before the output is prepared, so that a file that cannot be made is
  // told of at once; emptied only once the output starts.
  SaveTarget target(name);
  OutStreamFile file(target.Release());
  FileStream6470 os(file);
  if (!file) {
    ui::MessageBox(this, Tr(OutputTexts::kNotCreated), Tr("Ошибка записи"));
    return 0;
  }
  OutputHooks hooks;
  hooks.start = [&] { return target.Keep(); };
  QElapsedTimer took;
  hooks.dialog = [&](OutputDialog& dialog) {
    took.start();
    dialog.OnTick([&dialog, this, shown = -1]() mutable {
      // A file takes what it is given at once: the share of the drawing sent is
      // the share of its file read, or of the strokes put in order, as the job
      // tells it. The percent never goes back.
      const double share = jobShare;
      if (share < 0 || int(share * 100) <= shown) return;
      shown = int(share * 100);
      dialog.Indicator()->SetShare(share);
      dialog.ShowProgress(QString("%1 %").arg(shown));
    });
  };
  int code = Output(os, OutputRun::Destination::File, nullptr, hooks);
  // Given up before anything was written: the file stays as it was.
  if (!target.Kept()) return code;
  // The plotter's closing line may be the first write to fail, and the file's
  // last bytes go out only now.
  if (!file.Close() || code == OutputDialog::Lost) {
    ui::MessageBox(this, Tr("Ошибка записи файла `") + name + "'", Tr("Ошибка записи"));
    return code;
  }
  OutputOutcome outcome;
  outcome.kind = code == QDialog::Accepted ? OutputOutcome::Saved : OutputOutcome::SaveBrokenOff;
  outcome.seconds = took.isValid() ? took.elapsed() / 1000.0 : 0;
  outcome.file = name;
  emit OutputEnded(OutcomeText(outcome));
  return code;
}

QString PlotWindow::EstimateText() {
  if (!Settle()) return QString();
  OutputJob job(*drawing, JobSettings(1), this);
  FollowJob(job);
  if (!Prepared(this, job)) return QString();
  StreamEstimate measured;
  if (!ReplayAside([&](const std::atomic<bool>& stop) { job.Measure(&measured, &stop); }))
    return QString();
  std::string text = FormatPlotReport(measured.report);
  if (measured.optimised) text += FormatOptimisation(measured.unoptimised, measured.reordered);
  return QString::fromStdString(text);
}

bool PlotWindow::Estimate() {
  const QString text = EstimateText();
  if (text.isEmpty()) return false;
  ui::MessageBox(this, text, QString::fromUtf8(Tr("Оценка")));
  return true;
}
