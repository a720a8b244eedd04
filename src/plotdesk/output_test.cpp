// Output through the "Вывод чертежа" dialog: the indicator, the ticks, saving to
// a file as plotline -o does, breaking off, plotting to the emulator on a
// pseudo-terminal, and what the user is told when a file or a port fails.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "platform/pty.h"
#include "plotdesk/commands.h"
#include "plotdesk/outputdialog.h"
#include "plotdesk/outputoutcome.h"
#include "plotdesk/placementdialog.h"
#include "plotdesk/plotterapp.h"
#include "plotdesk/plotindicator.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/progresspicture.h"
#include "plotdesk/testsupport.h"
#include "plotting/drawings.h"
#include "plotting/drawn_strokes_testing.h"
#include "plotting/outputrun.h"
#include "plotting/plotters.h"
#include "plotting/streams.h"
#include "support/plotter_side.h"
#include "support/run.h"

namespace {

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// An HPGL drawing of exactly n instructions: two set-up ones, then pen-down points
// along a zigzag.
QByteArray Hpgl(int n) {
  QByteArray text = "IN;SP1;";
  for (int i = 0; i < n - 2; ++i) {
    text +=
        "PD" + QByteArray::number(400 + 37 * i) + "," + QByteArray::number(i % 2 ? 900 : 300) + ";";
  }
  return text;
}

// What plotline -o makes of a file in dir.
QByteArray PlotlineOutput(const QString& dir, const QString& input) {
  return QByteArray::fromStdString(SavedStream(dir.toStdString(), input.toStdString()));
}

// The window on `input` at 600 x 400, shown, then given `ms` to paint.
bool ShowPainted(PlotWindow& window, const QString& input, int ms) {
  window.SetDrawingFile(input);
  window.resize(600, 400);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(ms);
  return true;
}

// Many strokes: far more than a few ticks can send. The last one ends at a point
// that nothing else reaches.
std::unique_ptr<ScriptDrawing> BigDrawing(int strokes = 100000) {
  std::vector<ScriptDrawing::Op> ops{PenOp(0), MoveOp(10, 10)};
  for (int i = 0; i < strokes; ++i) ops.push_back(LineOp(10 + i % 300, i % 2 ? 20 : 30));
  ops.push_back(LineOp(400, 290));
  return std::make_unique<ScriptDrawing>(std::move(ops));
}

// Acts on the output dialog once it shows (and counts the dialogs shown, however
// soon they end); a dialog still showing after the time-out is broken off, so
// that no test hangs.
class DialogWatch : public QObject {
 public:
  explicit DialogWatch(std::function<void(OutputDialog*)> act, int afterMs = 50) : act(act) {
    qApp->installEventFilter(this);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this, afterMs] {
      auto* d = qobject_cast<OutputDialog*>(QApplication::activeModalWidget());
      if (!d || d == acted) return;
      if (!clock.isValid()) clock.start();
      if (clock.elapsed() < afterMs) return;
      acted = d;
      this->act(d);
    });
    timer.start();
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<OutputDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    safety.start(30000);
  }
  int seen = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<OutputDialog*>(watched)) ++seen;
    return false;
  }

 private:
  std::function<void(OutputDialog*)> act;
  QTimer timer, safety;
  QElapsedTimer clock;
  OutputDialog* acted = nullptr;
};

// Points CM6470_COM2 at a device while it lives.
class Com2 {
 public:
  explicit Com2(const QString& path) { setenv("CM6470_COM2", path.toLocal8Bit().constData(), 1); }
  ~Com2() { unsetenv("CM6470_COM2"); }
};

// The emulator serving alone on a pseudo-terminal, recording the lines it takes.
class Emulator : public PlotsimServer {
 public:
  Emulator(const QString& record, const QStringList& faults)
      : PlotsimServer(record.toStdString(), Words(faults)),
        device(QString::fromStdString(Device())) {}
  const QString device;

 private:
  static std::vector<std::string> Words(const QStringList& list) {
    std::vector<std::string> words;
    for (const QString& w : list) words.push_back(w.toStdString());
    return words;
  }
};

// Plots through a plotter that hangs up after three lines, recorded into
// `record`: true when that gave the one message of a lost line.
bool PlotUntilTheLineIsLost(PlotWindow& window, const QString& record) {
  Emulator plotsim(record, {"--hangup-after", "3"});
  if (plotsim.device.isEmpty()) return false;
  Com2 com(plotsim.device);
  MessageCapture messages;
  DialogWatch safety([](OutputDialog*) {}, 0);
  window.Plot();
  return messages.texts.size() == 1;
}

// Plots (or resumes) the window's drawing to the emulator on COM2, recorded into
// `record`: true when the plot went through and nothing was told.
bool PlotToTheEmulator(PlotWindow& window, const QString& record,
                       void (PlotWindow::*how)() = &PlotWindow::Plot) {
  Emulator plotsim(record, {});
  if (plotsim.device.isEmpty()) return false;
  Com2 com(plotsim.device);
  MessageCapture messages;
  DialogWatch safety([](OutputDialog*) {}, 0);
  (window.*how)();
  if (!messages.texts.isEmpty()) qWarning("told: %s", qPrintable(messages.texts.join("|")));
  return messages.texts.isEmpty() && plotsim.Finished();
}

// A drawing of 300 strokes in dir, its name.
QString Zigzag(const QTemporaryDir& dir) {
  const QString input = dir.filePath("zigzag.plt");
  WriteFile(input, Hpgl(300));
  return input;
}

}  // namespace

class OutputTest : public QObject {
  Q_OBJECT
 private slots:
  void IndicatorTurnsAtTheRightEdge();
  void IndicatorPaintsFaceBorderAndBlock();
  void SendsTwentyElementsATickAndMatchesPlotline();
  void SavesAnEmptyDrawingAsOneLine();
  void BreaksOffASave_data();
  void BreaksOffASave();
  void BreaksOffThePreparationOfAnOutput_data();
  void BreaksOffThePreparationOfAnOutput();
  void ShowsThePercentWhileSaving();
  void KeepsThePictureOffTheDrawingWhileItGoesOut();
  void ReportsAFileThatCannotBeCreated();
  void ReportsAWriteErrorWhileSaving();
  void PlotsToTheEmulatorAsTheFileHolds();
  void BreaksOffAPlotToASilentPlotter();
  void BreaksOffALongInstructionAfterTheLineInFlight();
  void ShowsTheDrawingFaintBeforeTheFirstReply();
  void ReportsAPortThatCannotOpenWithoutADialog();
  void ReportsADeviceLostDuringThePlot();
  void PlotsManyTimesInARowAsPlotlineWrites();
  void RefusesToSaveOntoTheOpenDrawing();
  void ShowsThePercentAndTheTimeLeft();
  void TellsAPlotterThatDoesNotAnswer();
  void GoesOnWhereALostLineStopped();
  void StillGoesOnAfterItsPreparationWasBrokenOff();
  void DrawsThePictureAskedForWhileThePreparationWasBrokenOff();
  void OffersToGoOnOnlyWhileThereIsSomethingToGoOnWith();
  void EstimatesAsPlotlineDoes_data();
  void EstimatesAsPlotlineDoes();
  void TellsHowAnOutputEnded_data();
  void TellsHowAnOutputEnded();
  void SavesWithTheKeptSettingsAsPlotlineDoes();
  void PlotsToTheDeviceChosenForThePort();
  void SavesAndPlotsAnSvgDrawingWithItsPensAsPlotlineDoes();
};

void OutputTest::IndicatorTurnsAtTheRightEdge() {
  QWidget dialog;
  PlotIndicator indicator(&dialog, OutputDialog::kIndicatorId);
  indicator.resize(264, 16);
  for (int i = 0; i < 761; ++i) indicator.Step();
  QVERIFY(indicator.Forward());
  QCOMPARE(indicator.Pos(), 761u);
  indicator.Step();  // pos / 3 reaches 254 = 264 - 10
  QVERIFY(!indicator.Forward());
  QCOMPARE(indicator.Pos(), 760u);
  for (int i = 0; i < 760; ++i) indicator.Step();
  QCOMPARE(indicator.Pos(), 0u);
  QVERIFY(!indicator.Forward());
  indicator.Step();
  QVERIFY(indicator.Forward());
  QCOMPARE(indicator.Pos(), 1u);
}

void OutputTest::IndicatorPaintsFaceBorderAndBlock() {
  PlotIndicator indicator(nullptr, OutputDialog::kIndicatorId);
  indicator.resize(100, 16);
  for (int i = 0; i < 90; ++i) indicator.Step();  // the block's left edge at 30
  const QImage img = indicator.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), blue = qRgb(0, 0, 255);
  for (int x : {0, 29, 30, 39, 40, 99}) {
    QCOMPARE(img.pixel(x, 0), black);
    QCOMPARE(img.pixel(x, 15), black);
  }
  for (int y : {1, 8, 14}) {
    QCOMPARE(img.pixel(0, y), black);
    QCOMPARE(img.pixel(99, y), black);
    QCOMPARE(img.pixel(29, y), white);
    QCOMPARE(img.pixel(30, y), blue);
    QCOMPARE(img.pixel(39, y), blue);
    QCOMPARE(img.pixel(40, y), white);
  }
  // Once the share is known the face fills from the left: 98 pixels inside the
  // border, a quarter of them blue.
  indicator.SetShare(0.25);
  const QImage filled = indicator.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y : {1, 14}) {
    QCOMPARE(filled.pixel(1, y), blue);
    QCOMPARE(filled.pixel(24, y), blue);
    QCOMPARE(filled.pixel(25, y), white);
    QCOMPARE(filled.pixel(99, y), black);
  }
}

// 50 elements: 20, 20, then 10 with the plotter closed, and the close request in
// the same tick, since a file is ready at once.
void OutputTest::SendsTwentyElementsATickAndMatchesPlotline() {
  QTemporaryDir dir;
  const QString input = dir.filePath("fifty.plt"), saved = dir.filePath("fifty.647");
  WriteFile(input, Hpgl(50));
  const Paper paper(0, 0, 420, 297, 1, 1, 1, 1);
  {
    OutStreamFile file(QFile::encodeName(saved).constData());
    FileStream6470 os(file);
    DrawingHPGL drawing(QFile::encodeName(input).constData(), Coord(210, 148));
    drawing << paper;
    drawing.Rewind();
    OutputRun run(drawing, os, {paper, Coord(0, 0), OutputRun::Destination::File});
    Plotter6470& plotter = run.Writer();
    OutputDialog dialog(nullptr, run);
    QSignalSpy finished(&dialog, &QDialog::finished);
    const struct {
      unsigned sent;
      bool done;
      int finished;
    } ticks[] = {{20, false, 0}, {40, false, 0}, {50, true, 1}};
    for (const auto& t : ticks) {
      dialog.Tick();
      QCOMPARE(dialog.Indicator()->Pos(), t.sent);
      QCOMPARE(dialog.Done(), t.done);
      QCOMPARE(finished.count(), t.finished);
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(plotter.MoveTo(Coord(5, 5)), Plotter::CLOSED);
  }
  QCOMPARE(ReadAll(saved), PlotlineOutput(dir.path(), "fifty.plt"));
}

void OutputTest::SavesAnEmptyDrawingAsOneLine() {
  QTemporaryDir dir;
  PlotWindow window;
  window.SetDrawing(std::make_unique<ScriptDrawing>(std::vector<ScriptDrawing::Op>{}));
  MessageCapture messages;
  QCOMPARE(window.Save(dir.filePath("empty.647")), int(QDialog::Accepted));
  QCOMPARE(ReadAll(dir.filePath("empty.647")), QByteArray("PS;SO;PK;\r\n"));
  QVERIFY(messages.texts.isEmpty());
}

void OutputTest::BreaksOffASave_data() {
  QTest::addColumn<QString>("how");
  for (const char* how : {"Esc", "Enter", "Return", "click", "close"}) QTest::newRow(how) << how;
}

// A file takes the drawing as fast as it comes: a drawing long enough to be
// caught while it goes out, and the key at the first look at the dialog.
void OutputTest::BreaksOffASave() {
  QFETCH(QString, how);
  QTemporaryDir dir;
  const QString saved = dir.filePath("big.647");
  PlotWindow window;
  window.SetDrawing(BigDrawing(2000000));
  MessageCapture messages;
  DialogWatch watch(
      [&](OutputDialog* d) {
        if (how == "Esc") QTest::keyClick(d, Qt::Key_Escape);
        if (how == "Enter") QTest::keyClick(d, Qt::Key_Enter);
        if (how == "Return") QTest::keyClick(d, Qt::Key_Return);
        if (how == "click") d->BreakButton()->click();
        if (how == "close") d->close();
      },
      0);
  QCOMPARE(window.Save(saved), int(QDialog::Rejected));
  QCOMPARE(watch.seen, 1);
  const QByteArray file = ReadAll(saved);
  QVERIFY(file.startsWith("PS;SO;SP1;MA200 200;DA"));
  QVERIFY(file.endsWith("PK;\r\n"));
  QVERIFY2(!file.contains("8000 5800"), "the whole drawing went out");
  QVERIFY(messages.texts.isEmpty());  // breaking off is silent
}

// The user breaks off while the drawing is measured before a plot, or read whole
// to be put in order: no dialog, nothing reaches the plotter and its port is
// closed again; a save leaves no file behind, or the old one as it was. The
// next output goes out whole.
void OutputTest::BreaksOffThePreparationOfAnOutput_data() {
  QTest::addColumn<bool>("save");
  QTest::addColumn<bool>("optimise");
  QTest::addColumn<bool>("existing");
  QTest::newRow("plot, measured") << false << false << false;
  QTest::newRow("plot, put in order") << false << true << false;
  QTest::newRow("save to a new file, put in order") << true << true << false;
  QTest::newRow("save over a file, put in order") << true << true << true;
}

void OutputTest::BreaksOffThePreparationOfAnOutput() {
  QFETCH(bool, save);
  QFETCH(bool, optimise);
  QFETCH(bool, existing);
  QTemporaryDir dir;
  PlotWindow window;
  window.optimise = optimise;
  window.SetDrawing(BigDrawing(1000000));
  QVERIFY(window.Settle());
  MessageCapture messages;
  auto watch = std::make_unique<DialogWatch>([](OutputDialog* d) { d->reject(); }, 0);
  int breaks = 0;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (breaks || window.Running() != PlotWindow::Preparing) return;
    ++breaks;
    window.BreakOff();
  });
  probe.start(5);
  const QString name = dir.filePath("out.647");
  if (existing) WriteFile(name, "the old bytes");
  if (save) {
    QCOMPARE(window.Save(name), int(QDialog::Rejected));
    if (existing) {
      QCOMPARE(ReadAll(name), QByteArray("the old bytes"));
    } else {
      QVERIFY(!QFile::exists(name));
    }
  } else {
    PtyMaster line;  // a plotter would answer only what it was sent
    QCOMPARE(line.Open(9600), 0);
    Com2 com(QString::fromStdString(line.SlavePath()));
    window.Plot();
    QVERIFY(!line.PeerOpen());
    char byte;
    QCOMPARE(line.Read(&byte, 1), ssize_t(-1));  // closed, and nothing was sent
  }
  probe.stop();
  QCOMPARE(breaks, 1);
  QCOMPARE(watch->seen, 0);
  watch.reset();
  QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join("|")));
  QVERIFY(!window.PlotProgress());
  QVERIFY(!window.PreparingOutput());

  DialogWatch safety([](OutputDialog*) {}, 0);
  QCOMPARE(window.Save(name), int(QDialog::Accepted));
  QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join("|")));
  const QByteArray whole = ReadAll(name);
  QVERIFY(whole.contains("8000 5800"));
  QVERIFY(whole.endsWith("PK;\r\n"));
}

// The save dialog shows how far the file has come, without a time left, and the
// file is what plotline writes.
void OutputTest::ShowsThePercentWhileSaving() {
  QTemporaryDir dir;
  const QString input = dir.filePath("zigzag.plt"), saved = dir.filePath("zigzag.647");
  WriteFile(input, Hpgl(1000000));
  PlotWindow window;
  window.SetDrawingFile(input);
  QStringList shown;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* d = qobject_cast<OutputDialog*>(QApplication::activeModalWidget());
    if (d && !d->Progress()->text().isEmpty()) shown << d->Progress()->text();
  });
  look.start(1);
  DialogWatch safety([](OutputDialog*) {}, 0);
  QCOMPARE(window.Save(saved), int(QDialog::Accepted));
  QVERIFY(!shown.isEmpty());
  for (const QString& text : shown) {
    QVERIFY2(QRegularExpression("^[0-9]{1,2} %$").match(text).hasMatch(), qPrintable(text));
  }
  QVERIFY(ReadAll(saved) == PlotlineOutput(dir.path(), "zigzag.plt"));
}

// Without a record a picture replays the drawing: one asked for while the
// drawing goes out waits for the end, as a replay meanwhile would rewind the
// drawing under the output.
void OutputTest::KeepsThePictureOffTheDrawingWhileItGoesOut() {
  QTemporaryDir dir;
  const QString input = dir.filePath("zigzag.plt"), saved = dir.filePath("zigzag.647");
  WriteFile(input, Hpgl(300000));
  PlotWindow window(nullptr, 0);
  QVERIFY(ShowPainted(window, input, 0));
  QTRY_VERIFY_WITH_TIMEOUT(window.DrawingReady() && !window.Busy(), 30000);
  const int before = window.Replays();
  int during = -1;
  DialogWatch watch(
      [&](OutputDialog*) {
        window.resize(500, 350);
        QTest::qWait(50);  // painted: the picture of that size is asked for
        during = window.Replays();
      },
      0);
  QCOMPARE(window.Save(saved), int(QDialog::Accepted));
  QCOMPARE(watch.seen, 1);
  QCOMPARE(during, before);
  QVERIFY(ReadAll(saved) == PlotlineOutput(dir.path(), "zigzag.plt"));
  // The output done, the picture comes.
  QTRY_VERIFY_WITH_TIMEOUT(window.Replays() > before, 10000);
}

void OutputTest::ReportsAFileThatCannotBeCreated() {
  PlotWindow window;
  window.SetDrawing(BigDrawing());
  MessageCapture messages;
  DialogWatch watch([](OutputDialog* d) { d->reject(); }, 0);
  QCOMPARE(window.Save("/nonexistent-directory/x.647"), 0);
  QCOMPARE(watch.seen, 0);
  QCOMPARE(messages.texts, QStringList{"Ошибка создания файла"});
  QCOMPARE(messages.captions, QStringList{"Ошибка записи"});
}

// A full disk: the dialog ends by itself and says so, whether the failure shows
// while the drawing goes out (a big one) or only with the closing line (a small one).
void OutputTest::ReportsAWriteErrorWhileSaving() {
  if (!QFile::exists("/dev/full")) QSKIP("no /dev/full here");
  for (bool big : {true, false}) {
    PlotWindow window;
    if (big) {
      window.SetDrawing(BigDrawing());
    } else {
      window.SetDrawing(std::make_unique<ScriptDrawing>(
          std::vector<ScriptDrawing::Op>{MoveOp(10, 10), LineOp(20, 20)}));
    }
    MessageCapture messages;
    DialogWatch safety([](OutputDialog*) {}, 0);
    QCOMPARE(window.Save("/dev/full"), int(OutputDialog::Lost));
    QCOMPARE(messages.texts, QStringList{"Ошибка записи файла `/dev/full'"});
    QCOMPARE(messages.captions, QStringList{"Ошибка записи"});
  }
}

// The emulator asks for every third line again; what it keeps is what saving
// writes. The ready reply comes once per line, so the dialog waits between lines.
void OutputTest::PlotsToTheEmulatorAsTheFileHolds() {
  QTemporaryDir dir;
  const QString input = dir.filePath("zigzag.plt"), record = dir.filePath("record.647");
  WriteFile(input, Hpgl(300));
  PlotWindow window;
  window.SetDrawingFile(input);
  QVERIFY(window.Save(dir.filePath("saved.647")));
  const QByteArray saved = ReadAll(dir.filePath("saved.647"));
  QVERIFY(saved.count("\r\n") > 10);

  Emulator plotsim(record, {"--repeat-every", "3"});
  QVERIFY(!plotsim.device.isEmpty());
  Com2 com(plotsim.device);
  MessageCapture messages;
  DialogWatch safety([](OutputDialog*) {}, 0);
  QSignalSpy ended(&window, &PlotWindow::OutputEnded);
  window.Plot();
  QCOMPARE(safety.seen, 1);
  QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join("|")));
  QVERIFY(plotsim.Finished());
  QCOMPARE(ReadAll(record), saved);
  QCOMPARE(ended.size(), 1);
  const QString said = ended[0][0].toString();
  QVERIFY2(QRegularExpression("^Чертёж начерчен за 0:00:0[0-9]$").match(said).hasMatch(),
           qPrintable(said));
}

// A plotter that never answers (a cable pulled out): nothing is sent until the user
// breaks off, which says nothing and still gives the plotter its closing line.
void OutputTest::BreaksOffAPlotToASilentPlotter() {
  QTemporaryDir dir;
  const QString record = dir.filePath("record.647");
  Emulator plotsim(record, {"--silent-after", "0"});
  QVERIFY(!plotsim.device.isEmpty());
  PlotWindow window;
  window.SetDrawing(BigDrawing());
  Com2 com(plotsim.device);
  MessageCapture messages;
  unsigned stepped = 1;
  DialogWatch watch(
      [&](OutputDialog* d) {
        stepped = d->Indicator()->Pos();
        QTest::keyClick(d, Qt::Key_Escape);
      },
      200);
  window.Plot();
  QCOMPARE(watch.seen, 1);
  QCOMPARE(stepped, 0u);  // the indicator stood still
  QVERIFY(messages.texts.isEmpty());
  QVERIFY(plotsim.Finished());
  QCOMPARE(ReadAll(record), QByteArray("PS;SO;PK;\r\n"));
}

// One PD of 3000 points is about 180 lines; the plotter answers five of them.
// "Прервать" gives it the closing line right after the sixth, and the plot can
// go on at that one.
void OutputTest::BreaksOffALongInstructionAfterTheLineInFlight() {
  QTemporaryDir dir;
  const QString input = dir.filePath("spiral.plt"), record = dir.filePath("record.647");
  QByteArray hpgl = "IN;SP1;PA0,0;PD";
  for (int i = 0; i < 3000; ++i) {
    const double r = 200 + i * 2.5;
    hpgl += (i ? "," : "") + QByteArray::number(qRound(r * std::cos(i * 0.05))) + "," +
            QByteArray::number(qRound(r * std::sin(i * 0.05)));
  }
  WriteFile(input, hpgl + ";PU;");
  const QByteArray saved = PlotlineOutput(dir.path(), "spiral.plt");
  QVERIFY(saved.count("\r\n") > 150);
  Emulator plotsim(record, {"--silent-after", "5"});
  QVERIFY(!plotsim.device.isEmpty());
  PlotWindow window;
  window.SetDrawingFile(input);
  Com2 com(plotsim.device);
  MessageCapture messages;
  // Broken off once the plotter has gone quiet with the sixth line in flight
  // (plotsim answers five), not after a fixed time, which on a loaded machine
  // came before the sixth line went out.
  DialogWatch watch([](OutputDialog* d) {
    QElapsedTimer quiet, limit;
    for (limit.start(); limit.elapsed() < 10000; QTest::qWait(10)) {
      const OutputRun& run = d->Run();
      if (run.State() != OutputRun::Status::Waiting || run.Lines() < 6)
        quiet.invalidate();
      else if (!quiet.isValid())
        quiet.start();
      else if (quiet.elapsed() >= 500)
        break;
    }
    QTest::mouseClick(d->BreakButton(), Qt::LeftButton);
  });
  window.Plot();
  QCOMPARE(watch.seen, 1);
  QVERIFY(messages.texts.isEmpty());
  QVERIFY(plotsim.Finished());
  // The plotter got whole lines of the stream up to the one in flight (the
  // sixth, when the break came as meant; an earlier one when a loaded machine
  // was slow to send it), then the closing line, and nothing of the rest.
  const QByteArray got = ReadAll(record);
  QVERIFY2(got.endsWith("PK;\r\n"), got.right(80).constData());
  const QByteArray sent = got.chopped(5);
  const qsizetype lines = sent.count("\r\n");
  QVERIFY2(lines >= 1 && lines <= 6, QByteArray::number(lines).constData());
  QCOMPARE(sent, saved.left(sent.size()));
  // The hint names the first line without a ready reply: the sixth, or the
  // one after the last sent where the break came before it went out.
  QVERIFY2(window.ResumeLine() == 6ul || window.ResumeLine() == static_cast<unsigned long>(lines) ||
               window.ResumeLine() == static_cast<unsigned long>(lines) + 1,
           QByteArray::number(qulonglong(window.ResumeLine())).constData());
}

// A plotter that never answers has drawn nothing: the window shows the whole
// drawing faint from the start, not as if it were plotted.
void OutputTest::ShowsTheDrawingFaintBeforeTheFirstReply() {
  QTemporaryDir dir;
  const QString input = Zigzag(dir);
  Emulator plotsim(dir.filePath("record.647"), {"--silent-after", "0"});
  QVERIFY(!plotsim.device.isEmpty());
  PlotWindow window;
  QVERIFY(ShowPainted(window, input, 100));  // painted with the picture of this size
  // What the screen shows of the window, not a fresh rendering of it.
  auto dark = [&] {
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) n += qGray(shown.pixel(x, y)) < 128;
    return n;
  };
  const int before = dark();
  Com2 com(plotsim.device);
  int during = -1;
  DialogWatch watch(
      [&](OutputDialog* d) {
        during = dark();
        d->reject();
      },
      400);
  window.Plot();
  QCOMPARE(watch.seen, 1);
  // Only the sheet's frame stays dark; the strokes have gone faint.
  QVERIFY2(during >= 0 && during < before - 100,
           qPrintable(QString("%1 dark pixels before, %2 during").arg(before).arg(during)));
}

void OutputTest::ReportsAPortThatCannotOpenWithoutADialog() {
  PlotWindow window;
  window.SetDrawing(BigDrawing());
  // QSerialPort locks a device by the last part of its name, even a missing one:
  // a name of this run's own keeps parallel runs apart.
  const QString missing =
      "/nonexistent/ttyUSB-" + QString::number(QCoreApplication::applicationPid());
  Com2 com(missing);
  MessageCapture messages;
  DialogWatch watch([](OutputDialog* d) { d->reject(); }, 0);
  window.Plot();
  QCOMPARE(watch.seen, 0);
  // The reason, then on lines of their own the devices there are.
  QCOMPARE(messages.texts.size(), 1);
  QCOMPARE(messages.texts[0].section('\n', 0, 0),
           "Не удалось открыть порт COM2 (" + missing + "): No such file or directory");
  QVERIFY2(messages.texts[0].contains("\n  Последовательн"), qPrintable(messages.texts[0]));
  QCOMPARE(messages.captions, QStringList{"Ошибка"});
}

// The box stays up as long as the user leaves it: the dead port must not be
// watched meanwhile.
void OutputTest::ReportsADeviceLostDuringThePlot() {
  QTemporaryDir dir;
  Emulator plotsim(dir.filePath("record.647"), {"--hangup-after", "2"});
  QVERIFY(!plotsim.device.isEmpty());
  PlotWindow window;
  window.SetDrawing(BigDrawing());
  Com2 com(plotsim.device);
  QStringList texts, captions;
  double cpuMs = -1;
  const ui::MessageBoxFn previous =
      ui::SetMessageBox([&](QWidget*, const QString& text, const QString& caption) {
        texts << text;
        captions << caption;
        const double before = CpuMs();
        QTest::qWait(500);  // the box's own event loop
        cpuMs = CpuMs() - before;
      });
  DialogWatch safety([](OutputDialog*) {}, 0);
  window.Plot();
  ui::SetMessageBox(previous);
  QCOMPARE(safety.seen, 1);
  QCOMPARE(captions, QStringList{"Ошибка"});
  QVERIFY2(texts.value(0).startsWith("Связь с плоттером потеряна: COM2 (" + plotsim.device + "): "),
           qPrintable(texts.value(0)));
  QVERIFY2(cpuMs >= 0 && cpuMs < 100, qPrintable(QString::number(cpuMs) + " ms of CPU in 500 ms"));
}

// On a real X server the event loop's own reads leave errno at EAGAIN; a look at
// the port that finds nothing must not take that for a lost line.
void OutputTest::PlotsManyTimesInARowAsPlotlineWrites() {
  QTemporaryDir dir;
  const QString input = dir.filePath("zigzag.plt");
  WriteFile(input, Hpgl(120));
  const QByteArray expected = PlotlineOutput(dir.path(), "zigzag.plt");
  QVERIFY(expected.count("\r\n") > 5);
  PlotWindow window;
  window.SetDrawingFile(input);
  for (int i = 0; i < 30; ++i) {
    const QString record = dir.filePath(QString("record-%1.647").arg(i));
    Emulator plotsim(record, {});
    QVERIFY(!plotsim.device.isEmpty());
    Com2 com(plotsim.device);
    MessageCapture messages;
    DialogWatch safety([](OutputDialog*) {}, 0);
    window.Plot();
    QVERIFY2(messages.texts.isEmpty(),
             qPrintable(QString::number(i) + ": " + messages.texts.join("|")));
    QVERIFY(plotsim.Finished());
    QCOMPARE(ReadAll(record), expected);
  }
}

// As plotline refuses -o onto its input: by any name that leads to the file.
void OutputTest::RefusesToSaveOntoTheOpenDrawing() {
  QTemporaryDir dir;
  const QString input = dir.filePath("drawing.plt");
  WriteFile(input, Hpgl(50));
  QVERIFY(QFile::link(input, dir.filePath("symlink.plt")));
  QVERIFY(::link(QFile::encodeName(input).constData(),
                 QFile::encodeName(dir.filePath("hardlink.plt")).constData()) == 0);
  PlotWindow window;
  window.SetDrawingFile(input);
  for (const QString& name : {input, dir.filePath("symlink.plt"), dir.filePath("hardlink.plt"),
                              dir.path() + "/./drawing.plt"}) {
    MessageCapture messages;
    DialogWatch watch([](OutputDialog* d) { d->reject(); }, 0);
    QCOMPARE(window.Save(name), 0);
    QCOMPARE(watch.seen, 0);
    QCOMPARE(messages.texts,
             QStringList{"Ошибка: выходной файл `" + name + "' совпадает с входным"});
    QCOMPARE(messages.captions, QStringList{"Ошибка записи"});
    QCOMPARE(ReadAll(input), Hpgl(50));
  }
  MessageCapture messages;
  DialogWatch safety([](OutputDialog*) {}, 0);
  QCOMPARE(window.Save(dir.filePath("drawing.647")), int(QDialog::Accepted));
  QVERIFY(messages.texts.isEmpty());
  QCOMPARE(ReadAll(dir.filePath("drawing.647")), PlotlineOutput(dir.path(), "drawing.plt"));
}

// A plotter that answers five lines and falls silent: the dialog shows how far it
// came, and the plot can go on at line 6.
void OutputTest::ShowsThePercentAndTheTimeLeft() {
  QTemporaryDir dir;
  const QString input = Zigzag(dir);
  Emulator plotsim(dir.filePath("record.647"), {"--silent-after", "5"});
  QVERIFY(!plotsim.device.isEmpty());
  PlotWindow window;
  QVERIFY(ShowPainted(window, input, 50));  // painted once: the picture's size is known
  Com2 com(plotsim.device);
  QString shown;
  int confirmed = -1;  // pixels of the strokes the plotter has confirmed
  DialogWatch watch(
      [&](OutputDialog* d) {
        shown = d->Progress()->text();
        if (const ProgressPicture* p = window.PlotProgress()) {
          const QImage& image = p->Image();
          confirmed = 0;
          for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) confirmed += qAlpha(image.pixel(x, y)) == 255;
        }
        d->reject();
      },
      500);
  window.Plot();
  QCOMPARE(watch.seen, 1);
  QVERIFY2(confirmed > 50, qPrintable(QString::number(confirmed)));
  QVERIFY(!window.PlotProgress());  // the whole picture in full colour again
  QVERIFY2(QRegularExpression("^[1-9][0-9]? %, осталось [0-9]+:[0-5][0-9]:[0-5][0-9]$")
               .match(shown)
               .hasMatch(),
           qPrintable(shown));
  QCOMPARE(window.ResumeLine(), 6ul);
  // Another paper, or the drawing read again: nothing to go on with.
  window.paper.MLeft = 5;
  QCOMPARE(window.ResumeLine(), 0ul);
  window.paper.MLeft = 1;
  QCOMPARE(window.ResumeLine(), 6ul);
  // The stream was not reordered: its tolerance changes nothing.
  window.tolerance = 0.5;
  QCOMPARE(window.ResumeLine(), 6ul);
  window.SetDrawingFile(input);
  QCOMPARE(window.ResumeLine(), 0ul);
}

// A plotter that falls silent after five lines is told once in the status bar
// after 10 s, and the dialog's line shows the wait instead of the time left.
// The test waits those 10 s.
void OutputTest::TellsAPlotterThatDoesNotAnswer() {
  QTemporaryDir dir;
  // Strokes of a unit: the model gives a line a fraction of a second, so that
  // the silence is told 10 s after the last answer.
  QByteArray tiny = "IN;SP1;PU0,0;";
  for (int i = 1; i <= 600; ++i) tiny += "PD" + QByteArray::number(i) + ",0;";
  const QString input = dir.filePath("tiny.plt");
  WriteFile(input, tiny);
  Emulator plotsim(dir.filePath("record.647"), {"--silent-after", "5"});
  QVERIFY(!plotsim.device.isEmpty());
  PlotWindow window;
  QVERIFY(ShowPainted(window, input, 50));
  Com2 com(plotsim.device);
  QSignalSpy hints(&window, &PlotWindow::OutputHint);
  QString shown;
  DialogWatch watch(
      [&](OutputDialog* d) {
        shown = d->Progress()->text();
        d->reject();
      },
      10600);
  window.Plot();
  QCOMPARE(watch.seen, 1);
  QCOMPARE(hints.size(), 1);
  const QString hint = hints[0][0].toString();
  QCOMPARE(hint, "Плоттер не отвечает 10 с: проверьте питание, кабель, скорость 9600 бод и порт "
                 "COM2 (" + plotsim.device + "); ждем, «Прервать» прерывает черчение");
  QVERIFY2(QRegularExpression("^[1-9][0-9]? %, плоттер не отвечает 0:00:1[0-9]$")
               .match(shown)
               .hasMatch(),
           qPrintable(shown));
  QCOMPARE(window.ResumeLine(), 6ul);
}

// The plotter hangs up after three lines; "Продолжить черчение" goes on at the
// third, and the two records together draw every stroke of the stream.
void OutputTest::GoesOnWhereALostLineStopped() {
  QTemporaryDir dir;
  const QString input = Zigzag(dir);
  const QByteArray full = PlotlineOutput(dir.path(), "zigzag.plt");
  PlotWindow window;
  window.SetDrawingFile(input);
  QCOMPARE(window.ResumeLine(), 0ul);
  QSignalSpy ended(&window, &PlotWindow::OutputEnded);
  QVERIFY(PlotUntilTheLineIsLost(window, dir.filePath("first.647")));
  QCOMPARE(window.ResumeLine(), 3ul);
  QCOMPARE(ended.size(), 1);
  QCOMPARE(ended[0][0].toString(), "Связь с плоттером потеряна на строке 3: продолжить с неё — "
                                   "«Файл» ▸ «Продолжить черчение»");
  QVERIFY(PlotToTheEmulator(window, dir.filePath("rest.647"), &PlotWindow::Resume));
  QCOMPARE(window.ResumeLine(), 0ul);  // finished
  std::vector<std::string> first = Lines647(ReadAll(dir.filePath("first.647")).toStdString());
  QCOMPARE(first.size(), size_t{3});
  first.resize(2);
  std::vector<std::string> both = DrawnStrokes(first);
  for (const std::string& s : DrawnStrokes(Lines647(ReadAll(dir.filePath("rest.647")).toStdString())))
    both.push_back(s);
  QVERIFY(both == DrawnStrokes(Lines647(full.toStdString())));
  QVERIFY(both.size() > 100);
}

// A resumed plot broken off while its stream is measured has sent nothing: the
// plot can still go on where the lost line stopped it.
void OutputTest::StillGoesOnAfterItsPreparationWasBrokenOff() {
  QTemporaryDir dir;
  const QString input = dir.filePath("zigzag.plt");
  WriteFile(input, Hpgl(1000000));  // long enough to be caught while measured
  PlotWindow window;
  window.SetDrawingFile(input);
  QVERIFY(window.Settle());
  QVERIFY(PlotUntilTheLineIsLost(window, dir.filePath("first.647")));
  QCOMPARE(window.ResumeLine(), 3ul);
  PtyMaster line;
  QCOMPARE(line.Open(9600), 0);
  Com2 com(QString::fromStdString(line.SlavePath()));
  MessageCapture messages;
  DialogWatch watch([](OutputDialog* d) { d->reject(); }, 0);
  int breaks = 0;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (breaks || window.Running() != PlotWindow::Preparing) return;
    ++breaks;
    window.BreakOff();
  });
  probe.start(5);
  window.Resume();
  QCOMPARE(breaks, 1);
  QCOMPARE(watch.seen, 0);
  QVERIFY(messages.texts.isEmpty());
  char byte;
  QCOMPARE(line.Read(&byte, 1), ssize_t(-1));  // the port closed, nothing sent
  QCOMPARE(window.ResumeLine(), 3ul);
}

// Without a record the picture of a new size waits while the drawing is lent to
// an output; breaking the output off gives the drawing back, and the picture
// comes.
void OutputTest::DrawsThePictureAskedForWhileThePreparationWasBrokenOff() {
  PlotWindow window(nullptr, 0);
  window.resize(600, 400);
  window.SetDrawing(BigDrawing(1000000));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY_WITH_TIMEOUT(window.DrawingReady() && !window.Busy(), 30000);
  PtyMaster line;
  QCOMPARE(line.Open(9600), 0);
  Com2 com(QString::fromStdString(line.SlavePath()));
  DialogWatch watch([](OutputDialog* d) { d->reject(); }, 0);
  int replays = -1;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (replays >= 0 || window.Running() != PlotWindow::Preparing) return;
    replays = window.Replays();
    window.resize(500, 350);
    QTest::qWait(50);  // painted: the picture of that size is asked for
    window.BreakOff();
  });
  probe.start(5);
  window.Plot();
  QVERIFY(replays >= 0);
  QCOMPARE(watch.seen, 0);
  QTRY_VERIFY_WITH_TIMEOUT(window.Replays() > replays, 10000);
}

// "Продолжить черчение" in the menu: enabled after a lost line, with its hint;
// gone again once the plot has been finished.
void OutputTest::OffersToGoOnOnlyWhileThereIsSomethingToGoOnWith() {
  QTemporaryDir dir;
  const QString input = Zigzag(dir);
  PlotterApp app(input);
  app.InitMainWindow();
  QTRY_VERIFY(app.Client()->DrawingReady());
  QAction* resume = app.Frame()->Action(CmResume);
  QCOMPARE(resume->text(), "Продолжить черчение");
  QCOMPARE(resume->statusTip(), "Продолжение прерванного черчения с места остановки");
  app.UpdateCommands();
  QVERIFY(!resume->isEnabled());
  {
    Emulator plotsim(dir.filePath("first.647"), {"--hangup-after", "4"});
    Com2 com(plotsim.device);
    MessageCapture messages;
    DialogWatch safety([](OutputDialog*) {}, 0);
    app.Execute(CmPlot);
  }
  QVERIFY(resume->isEnabled());
  {
    Emulator plotsim(dir.filePath("rest.647"), {});
    Com2 com(plotsim.device);
    MessageCapture messages;
    DialogWatch safety([](OutputDialog*) {}, 0);
    app.Execute(CmResume);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join("|")));
    QVERIFY(plotsim.Finished());
  }
  QVERIFY(!resume->isEnabled());
  QVERIFY(ReadAll(dir.filePath("rest.647")).startsWith("PS;SO;SP1;MA"));
}

void OutputTest::EstimatesAsPlotlineDoes_data() {
  QTest::addColumn<QStringList>("options");
  QTest::newRow("defaults") << QStringList{};
  QTest::newRow("fit, reordered, slower, 2400 baud")
      << QStringList{"-a", "fit", "-O", "-M", "down=80,pen=3", "-s", "2,2400"};
  QTest::newRow("simplified within half a step") << QStringList{"-T", "0.025"};
}

// "Оценка..." shows what plotline -n reports for the same drawing and settings.
void OutputTest::EstimatesAsPlotlineDoes() {
  QFETCH(QStringList, options);
  const QString input =
      qEnvironmentVariable("CM6470_SOURCE_DIR") + "/examples/bracket.plt";
  PlotWindow window;
  if (options.contains("fit")) window.placement = Placement::Fit;
  window.optimise = options.contains("-O") || options.contains("-T");
  if (options.contains("-T")) window.tolerance = 0.025;
  if (options.contains("-M")) ParseMotion("down=80,pen=3", &window.motion);
  if (options.contains("-s")) window.serial.BaudRate = 2400;
  window.SetDrawingFile(input);  // placed as the settings say
  std::vector<std::string> args{"plotline", "-n", "-q"};
  for (const QString& o : options) args.push_back(o.toStdString());
  args.push_back(input.toStdString());
  const RunResult plotline = run_program(args);
  QCOMPARE(plotline.status, 0);
  QCOMPARE(window.EstimateText(), QString::fromStdString(plotline.out));
  // The drawing is still whole for the picture and the output.
  QVERIFY(window.Settle());
}

void OutputTest::TellsHowAnOutputEnded_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<double>("seconds");
  QTest::addColumn<qulonglong>("line");
  QTest::addColumn<QString>("text");
  const QString goOn = ": продолжить с неё — «Файл» ▸ «Продолжить черчение»";
  QTest::newRow("plotted") << int(OutputOutcome::Plotted) << 3725.4 << 0ull
                           << "Чертёж начерчен за 1:02:05";
  QTest::newRow("broken off") << int(OutputOutcome::PlotBrokenOff) << 12.0 << 37ull
                              << "Черчение прервано на строке 37" + goOn;
  QTest::newRow("broken off at once") << int(OutputOutcome::PlotBrokenOff) << 2.0 << 0ull
                                      << "Черчение прервано через 0:00:02, до первой строки";
  QTest::newRow("lost") << int(OutputOutcome::LineLost) << 9.0 << 5ull
                        << "Связь с плоттером потеряна на строке 5" + goOn;
  QTest::newRow("lost at once") << int(OutputOutcome::LineLost) << 0.0 << 0ull
                                << "Связь с плоттером потеряна до первой строки";
  QTest::newRow("saved") << int(OutputOutcome::Saved) << 0.4 << 0ull
                         << "Чертёж сохранён в файле /tmp/a.647 за 0:00:00";
  QTest::newRow("save broken off") << int(OutputOutcome::SaveBrokenOff) << 1.0 << 0ull
                                   << "Сохранение в файл /tmp/a.647 прервано: в нём начало чертежа";
}

void OutputTest::TellsHowAnOutputEnded() {
  QFETCH(int, kind);
  QFETCH(double, seconds);
  QFETCH(qulonglong, line);
  QFETCH(QString, text);
  OutputOutcome o;
  o.kind = OutputOutcome::Kind(kind);
  o.seconds = seconds;
  o.line = line;
  o.file = "/tmp/a.647";
  QCOMPARE(OutcomeText(o), text);
}

// The settings a run kept reach the next run's output: saved with them, the file
// holds what plotline -o writes with the same options.
void OutputTest::SavesWithTheKeptSettingsAsPlotlineDoes() {
  QTemporaryDir dir;
  const QString input = qEnvironmentVariable("CM6470_SOURCE_DIR") + "/examples/bracket.plt";
  const QString kept = dir.filePath("plotdesk.conf");
  WriteFile(kept,
            "[General]\nformat=cm6470-plotdesk-1\nplacement=fit\noptimise=true\n"
            "tolerance=0.1\npaper=\"297,210,5,6,7,8\"\n");
  PlotterApp app(input, kept);
  app.InitMainWindow();
  QVERIFY(app.Client()->Settle());
  const QString saved = dir.filePath("saved.647");
  QCOMPARE(app.Client()->Save(saved), int(QDialog::Accepted));
  RunOptions in;
  in.cwd = dir.path().toStdString();
  const RunResult plotline =
      run_program({"plotline", "-q", "-a", "fit", "-O", "-T", "0.1", "-p", "297x210", "-m",
                   "5,6,7,8", "-o", "plotline.647", input.toStdString()},
                  in);
  QCOMPARE(plotline.status, 0);
  const QByteArray expected = ReadAll(dir.filePath("plotline.647"));
  QVERIFY(expected.size() > 1000);
  QVERIFY(ReadAll(saved) == expected);
}

// A device chosen in the serial dialog stands for the port where no CM6470_COM<n>
// names one: the plot goes there, as plotline -o writes it.
void OutputTest::PlotsToTheDeviceChosenForThePort() {
  QTemporaryDir dir;
  const QString input = qEnvironmentVariable("CM6470_SOURCE_DIR") + "/examples/bracket.plt";
  const QString record = dir.filePath("record.647");
  Emulator plotsim(record, {});
  QVERIFY(!plotsim.device.isEmpty());
  unsetenv("CM6470_COM2");
  PlotWindow window;
  window.device = plotsim.device;
  window.SetDrawingFile(input);
  MessageCapture messages;
  DialogWatch safety([](OutputDialog*) {}, 0);
  window.Plot();
  QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join("|")));
  QVERIFY(plotsim.Finished());
  QCOMPARE(ReadAll(record), PlotlineOutput(dir.path(), input));
}

// An SVG drawing with a layer and three colours, its pens and placement given in
// the placement dialog, one case after the other on the same window: each is
// saved as plotline -P and -a write it, and the last one plotted to the emulator.
void OutputTest::SavesAndPlotsAnSvgDrawingWithItsPensAsPlotlineDoes() {
  QTemporaryDir dir;
  const QString input = dir.filePath("layers.svg");
  WriteFile(input,
            "<svg xmlns='http://www.w3.org/2000/svg' "
            "xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' "
            "width='200mm' height='100mm' viewBox='0 0 200 100'>"
            "<g inkscape:groupmode='layer' inkscape:label='Контур'>"
            "<rect x='10' y='10' width='180' height='80' fill='none' stroke='black'/></g>"
            "<circle cx='60' cy='50' r='30' fill='none' stroke='#ff0000'/>"
            "<path d='M120 20 L180 80 M120 80 L180 20' stroke='#0000ff' fill='none'/></svg>");
  PlotWindow window;
  window.SetDrawingFile(input);
  QByteArray last;
  QList<QByteArray> saves;
  // Fitted, what is drawn is measured anew for each mapping.
  const struct {
    const char* pens;
    int placement;
    const char* a;
  } cases[] = {
      {"#ff0000=3,Контур=2", PlacementDialog::IdCentre, "centre"},
      {"only=2,3", PlacementDialog::IdCentre, "centre"},
      {"only=2,3", PlacementDialog::IdFit, "fit"},
      {"Контур=4,only=4", PlacementDialog::IdFit, "fit"},
      {"", PlacementDialog::IdCorner, "corner"},
      {"Контур=4,only=4", PlacementDialog::IdCentre, "centre"},
  };
  for (const auto& c : cases) {
    QTimer::singleShot(0, [&c] {
      auto* d = qobject_cast<PlacementDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      d->PensEdit()->setText(QString::fromUtf8(c.pens));
      d->Button(c.placement)->setChecked(true);
      d->accept();
    });
    window.EditPlacement();
    QCOMPARE(window.pens, QString::fromUtf8(c.pens));
    const QString saved = dir.filePath("saved.647");
    QCOMPARE(window.Save(saved), int(QDialog::Accepted));
    std::vector<std::string> args{"plotline", "-q", "-a", c.a, "-o", "plotline.647"};
    if (*c.pens) args.insert(args.end(), {"-P", c.pens});
    args.push_back(input.toStdString());
    RunOptions in;
    in.cwd = dir.path().toStdString();
    QCOMPARE(run_program(args, in).status, 0);
    last = ReadAll(saved);
    const QByteArray what = QByteArray(c.pens) + " " + c.a;
    QVERIFY2(last == ReadAll(dir.filePath("plotline.647")), what.constData());
    QVERIFY2(!saves.contains(last), what.constData());  // each case draws another stream
    saves << last;
  }

  QVERIFY(PlotToTheEmulator(window, dir.filePath("record.647")));
  QCOMPARE(ReadAll(dir.filePath("record.647")), last);
}

QTEST_MAIN(OutputTest)
#include "output_test.moc"
