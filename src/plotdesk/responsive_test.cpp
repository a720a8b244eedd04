// plotdesk in a real X window (an Xvfb server of the test's own, the xcb platform)
// while its worker reads or draws for a long time: the window shows at once, and
// events are answered while the work goes on (measured by round trips through the
// X server and the event loop); the work can be broken off.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pty.h"
#include "plotdesk/commands.h"
#include "plotdesk/drawinginput.h"
#include "plotdesk/placementdialog.h"
#include "plotdesk/plotterapp.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/testsupport.h"

namespace {

// An X server for this test alone, killed at the end. The display is one that
// no other server holds: a server started on a display that another holds (a
// test beside this one) stops at its lock file, before it opens a socket, and
// the next display is tried.
class XServer {
 public:
  XServer() {
    // Well above where xvfb-run -a starts looking (99), for the tests that use it.
    const int first = 200 + getpid() % 600;
    for (int n = first; n < first + 40 && display.isEmpty(); ++n) Start(n);
  }
  ~XServer() { Stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  QByteArray display;

 private:
  void Start(int n) {
    const QByteArray name = ":" + QByteArray::number(n);
    char* const argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>(name.constData()),
                          const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                          const_cast<char*>("-screen"), const_cast<char*>("0"),
                          const_cast<char*>("1024x768x24"), nullptr};
    pid = fork();
    if (pid == 0) {
      // Should this test die without its destructors, the server goes with it.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      execvp("Xvfb", argv);
      _exit(127);
    }
    if (pid < 0) return;
    for (int wait = 0; wait < 1000; ++wait) {
      if (waitpid(pid, nullptr, WNOHANG) != 0) {  // the display is another's
        pid = -1;
        return;
      }
      if (Answers(n)) {
        display = name;
        return;
      }
      usleep(10000);
    }
    Stop();
  }
  static bool Answers(int n) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", n);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (s >= 0) close(s);
    return ok;
  }
  void Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  pid_t pid = -1;
};

// Round trips while the window's worker is busy: each one a resize of the frame
// through the X server, answered by the client's resize, and an event posted to
// the loop. Answers the longest, in ms; every answer must come while the worker
// still works (else the work was too short to show anything).
double RoundTrips(QWidget* frame, PlotWindow* client, int count) {
  double longest = 0;
  for (int i = 0; i < count; ++i) {
    const QSize size(640 + (i % 2) * 40, 480 + (i % 3) * 20);
    QElapsedTimer timer;
    timer.start();
    frame->resize(size);
    if (!QTest::qWaitFor([&] { return frame->size() == size; }, 5000)) return -1;
    bool posted = false;
    QMetaObject::invokeMethod(frame, [&] { posted = true; }, Qt::QueuedConnection);
    if (!QTest::qWaitFor([&] { return posted; }, 5000)) return -1;
    longest = std::max(longest, timer.nsecsElapsed() / 1e6);
    if (!client->Busy()) return -2;
  }
  return longest;
}

// An HPGL file of at least `bytes` bytes: pen-up jumps, then polylines of short
// strokes across the sheet.
bool WriteLargeHpgl(const QString& name, size_t bytes) {
  std::string text = "IN;SP1;";
  unsigned long n = 0;
  while (text.size() < bytes) {
    const long x = long(n * 7919 % 16000) - 8000, y = long(n * 104729 % 11200) - 5600;
    text += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
    for (int i = 1; i <= 16; ++i) {
      if (i > 1) text += ',';
      text += std::to_string(x + i * 37 % 200) + "," + std::to_string(y + i * 53 % 200);
    }
    text += ";";
    ++n;
  }
  QFile f(name);
  return f.open(QIODevice::WriteOnly) && f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// The report has counted an SVG document's reading past its file's, and not to its end.
bool ReadingSvgDocument(const QSignalSpy& progress) {
  if (progress.isEmpty()) return false;
  const QList<QVariant>& last = progress.last();
  return last.at(0).toInt() == PlotWindow::Reading && last.at(2).toLongLong() == kSvgReadSteps &&
         last.at(1).toLongLong() > 0 && last.at(1).toLongLong() < kSvgReadSteps;
}

}  // namespace

class ResponsiveTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void ShowsAndAnswersWhileReadingADrawingWithoutEnd();
  void ReadsAFifoWhoseWriterIsSlow();
  void AnswersWhileDrawingAPictureAndBreaksItOff();
  void AnswersWhileAnOutputIsPrepared();
  void AnswersDuringTheMeasuringPassAndBreaksItOff();
  void AnswersWhileReadingALargeSvgAndBreaksItOff();

 private:
  void Show();
  std::unique_ptr<PlotterApp> app;
  QTemporaryDir dir;
};

void ResponsiveTest::init() {
  app = std::make_unique<PlotterApp>();
  app->InitMainWindow();
}

void ResponsiveTest::cleanup() { app.reset(); }

void ResponsiveTest::Show() {
  app->Frame()->resize(640, 480);
  app->Frame()->show();
  QVERIFY(QTest::qWaitForWindowExposed(app->Frame()));
}

// /dev/zero is spooled until the spool's bound; a FIFO that no writer opens is
// waited for until the user gives up. The window answers meanwhile, and
// "Прервать" ends the reading (and so does closing the program).
void ResponsiveTest::ShowsAndAnswersWhileReadingADrawingWithoutEnd() {
  const QString link = dir.filePath("zero.plt"), fifo = dir.filePath("never.plt");
  QVERIFY(QFile::link("/dev/zero", link));
  QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  Show();
  MessageCapture messages;
  app->ShowFile(&link);
  QCOMPARE(app->Frame()->windowTitle(), PlotterApp::Caption(link));
  QVERIFY(!app->Frame()->Action(CmPlot)->isEnabled());
  // A few, well within the second or so that the spool takes to reach its bound.
  double longest = RoundTrips(app->Frame(), app->Client(), 5);
  QVERIFY2(longest >= 0, longest == -2 ? "the reading ended" : "an event was not answered");
  std::printf("longest round trip while reading /dev/zero: %.1f ms\n", longest);
  QTRY_COMPARE_WITH_TIMEOUT(app->FileName(), "", 30000);
  QCOMPARE(messages.texts, QStringList{"Ошибка чтения файла `" + link + "': " +
                                       QString::fromLocal8Bit(std::strerror(EFBIG))});

  app->ShowFile(&fifo);
  longest = RoundTrips(app->Frame(), app->Client(), 20);
  QVERIFY2(longest >= 0, longest == -2 ? "the reading ended" : "an event was not answered");
  std::printf("longest round trip while waiting for a FIFO's writer: %.1f ms\n", longest);
  // A click on the menu bar opens "Файл" meanwhile; plotting is not offered yet.
  QMenuBar* bar = app->Frame()->menuBar();
  QAction* file = bar->actions().first();
  QElapsedTimer menu;
  menu.start();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
  QTRY_VERIFY(file->menu()->isVisible());
  std::printf("menu open after %.1f ms while waiting for a FIFO's writer\n",
              menu.nsecsElapsed() / 1e6);
  QVERIFY(app->Client()->Busy());
  QVERIFY(!app->Frame()->Action(CmPlot)->isEnabled());
  QTest::keyClick(file->menu(), Qt::Key_Escape);
  QTRY_VERIFY(!file->menu()->isVisible());
  // The report shows what the worker is at; its button breaks off.
  QTRY_VERIFY(app->Frame()->BreakOffButton()->isVisible());
  QVERIFY(app->Frame()->WorkLabel()->text().startsWith("Чтение чертежа"));
  QTest::mouseClick(app->Frame()->BreakOffButton(), Qt::LeftButton);
  QTRY_COMPARE(app->FileName(), "");
  QCOMPARE(app->Frame()->windowTitle(), QString(PlotterApp::kName));
  QCOMPARE(app->Frame()->statusBar()->currentMessage(), "Чтение чертежа прервано");
  QCOMPARE(messages.texts.size(), 1);
  // Closing the program while it reads: the worker stops with the window.
  app->ShowFile(&fifo);
  QTest::qWait(50);
  QVERIFY(app->Client()->Busy());
  app.reset();
}

// A FIFO with no writer yet: the window shows and answers; the drawing comes in
// pieces, and its reading ends when the writer closes.
void ResponsiveTest::ReadsAFifoWhoseWriterIsSlow() {
  const QString fifo = dir.filePath("slow.plt");
  QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  Show();
  app->ShowFile(&fifo);
  QVERIFY(RoundTrips(app->Frame(), app->Client(), 5) >= 0);
  const int fd = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
  QVERIFY(fd >= 0);  // the reader is there
  for (const char* piece : {"IN;SP1;", "PU0,0;", "PD4000,0;", "PD4000,4000;"}) {
    QVERIFY(write(fd, piece, strlen(piece)) == ssize_t(strlen(piece)));
    QVERIFY(RoundTrips(app->Frame(), app->Client(), 2) >= 0);
    QTest::qWait(50);
  }
  // Another placement meanwhile reads the drawing again once it has come whole.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<PlacementDialog*>(QApplication::activeModalWidget());
    QVERIFY(d);
    d->Button(PlacementDialog::IdCorner)->setChecked(true);
    d->accept();
  });
  app->Execute(CmPlacement);
  QVERIFY(app->Client()->Busy());
  close(fd);
  QTRY_VERIFY(app->Client()->DrawingReady());
  QCOMPARE(app->FileName(), fifo);
  QVERIFY(app->Frame()->Action(CmPlot)->isEnabled());
  // The FIFO was read once; the saved stream holds all of it, in the corner.
  MessageCapture messages;
  const QString saved = dir.filePath("fifo.647");
  QCOMPARE(app->Client()->Save(saved), int(QDialog::Accepted));
  QFile file(saved);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("PS;SO;SP1;MA20 20;DA2020 20#2020 2020;PK;\r\n"));
}

// A picture that takes long (no record: every size replays two million strokes
// across the sheet): the window answers while it is drawn, and the picture can
// be broken off; it is not drawn again until the size changes.
void ResponsiveTest::AnswersWhileDrawingAPictureAndBreaksItOff() {
  std::vector<ScriptDrawing::Op> ops;
  for (int i = 0; i < 1000000; ++i) {
    ops.push_back(MoveOp(1 + i % 400, 1));
    ops.push_back(LineOp(419 - i % 400, 296));
  }
  PlotWindow window(nullptr, 0);
  window.resize(640, 480);
  QSignalSpy progress(&window, &PlotWindow::Progress);
  window.SetDrawing(std::make_unique<ScriptDrawing>(std::move(ops)));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toInt() == PlotWindow::Picturing);
  const double longest = RoundTrips(&window, &window, 10);
  QVERIFY2(longest >= 0, longest == -2 ? "the picture was done" : "an event was not answered");
  std::printf("longest round trip while drawing a picture: %.1f ms\n", longest);
  // A picture asked for just before the break-off may still have started: count
  // from the moment the worker is idle.
  window.BreakOff();
  QTRY_VERIFY(!window.Busy());
  const int replays = window.Replays();
  window.update();
  QTest::qWait(100);
  QVERIFY(!window.Busy());
  QCOMPARE(window.Replays(), replays);
  window.resize(600, 400);
  QTRY_VERIFY(window.Replays() > replays);
}

// Saving with the stroke order optimised reads the whole drawing first: on the
// worker, while the window's loop goes on turning.
void ResponsiveTest::AnswersWhileAnOutputIsPrepared() {
  // No stroke ends where another starts: -O joins such strokes into a few long ones.
  std::vector<ScriptDrawing::Op> ops;
  for (int i = 0; i < 2000000; ++i) {
    ops.push_back(MoveOp(1 + i % 400, 1 + i % 290));
    ops.push_back(LineOp(2 + i % 400, 3 + i % 290));
  }
  PlotWindow window;
  window.optimise = true;
  window.resize(640, 480);
  window.SetDrawing(std::make_unique<ScriptDrawing>(std::move(ops)));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(window.Settle());
  // Turns of the loop before the output dialog shows; the dialog is then closed.
  int turns = 0, preparing = 0;
  bool dialog = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog = true;
      d->reject();
      return;
    }
    ++turns;
    preparing += window.Running() == PlotWindow::Preparing;
  });
  probe.start(5);
  MessageCapture messages;
  QCOMPARE(window.Save(dir.filePath("out.647")), int(QDialog::Rejected));
  QVERIFY(dialog);
  QVERIFY2(preparing > 0, qPrintable(QString("%1 turns, none while preparing").arg(turns)));
  std::printf("loop turns while the output was prepared: %d\n", preparing);
}

// Before a plot the whole drawing is measured, on the worker: the window answers
// meanwhile (a resize, the menu, which offers nothing but leaving), and Esc,
// "Прервать" or closing the window breaks the pass off: no dialog, nothing
// reaches the plotter, and its port is closed again.
void ResponsiveTest::AnswersDuringTheMeasuringPassAndBreaksItOff() {
  const QString big = dir.filePath("big.plt");
  QVERIFY(WriteLargeHpgl(big, 32u << 20));
  PtyMaster line;
  QCOMPARE(line.Open(9600), 0);
  setenv("CM6470_COM2", line.SlavePath().c_str(), 1);
  Show();
  app->ShowFile(&big);
  QTRY_VERIFY_WITH_TIMEOUT(app->Client()->DrawingReady() && !app->Client()->Busy(), 60000);
  MainFrame* frame = app->Frame();
  PlotWindow* client = app->Client();
  for (const QString how : {"Esc", "click", "close"}) {
    bool dialog = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog = true;
        d->reject();
      }
    });
    watch.start(5);
    double longest = -3, menuMs = -1;
    bool offered = true, button = false;
    QString label;
    // Runs inside the pass's own event loop.
    QTimer::singleShot(0, [&] {
      if (!QTest::qWaitFor([&] { return client->Running() == PlotWindow::Preparing; }, 5000)) return;
      longest = RoundTrips(frame, client, 3);
      if (how == "Esc") {
        QMenuBar* bar = frame->menuBar();
        QAction* file = bar->actions().first();
        QElapsedTimer menu;
        menu.start();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
        if (!QTest::qWaitFor([&] { return file->menu()->isVisible(); }, 5000)) return;
        menuMs = menu.nsecsElapsed() / 1e6;
        offered = frame->Action(CmPlot)->isEnabled() || frame->Action(CmOpen)->isEnabled();
        QTest::keyClick(file->menu(), Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return !file->menu()->isVisible(); }, 5000)) return;
      }
      // The report comes with the next progress tick.
      if (!QTest::qWaitFor([&] { return frame->WorkLabel()->text() == "Подготовка вывода"; }, 1000)) {
        label = frame->WorkLabel()->text();
        return;
      }
      label = frame->WorkLabel()->text();
      button = frame->BreakOffButton()->isVisible();
      if (how == "Esc") {
        // The key goes to the window the user works in.
        frame->activateWindow();
        if (!QTest::qWaitForWindowActive(frame)) return;
        QTest::keyClick(frame, Qt::Key_Escape);
      }
      if (how == "click") QTest::mouseClick(frame->BreakOffButton(), Qt::LeftButton);
      if (how == "close") frame->close();
    });
    app->Execute(CmPlot);
    watch.stop();
    QVERIFY2(longest >= 0, longest == -2 ? "the pass ended" : "an event was not answered");
    std::printf("%s: longest round trip during the measuring pass: %.1f ms\n", qPrintable(how),
                longest);
    if (how == "Esc") {
      QVERIFY(menuMs >= 0);
      std::printf("menu open after %.1f ms during the measuring pass\n", menuMs);
      QVERIFY(!offered);
    }
    QVERIFY2(label == "Подготовка вывода", qPrintable(label));
    QVERIFY(button);
    QVERIFY(!dialog);
    QVERIFY(!line.PeerOpen());
    char byte;
    QCOMPARE(line.Read(&byte, 1), ssize_t(-1));  // nothing was sent
    QCOMPARE(frame->isVisible(), how != "close");
    QVERIFY(app->Frame()->Action(CmPlot)->isEnabled());
  }
  unsetenv("CM6470_COM2");
}

// A large SVG document is parsed and walked on the worker: the window answers
// meanwhile, the report counts the document's reading once its file is read,
// and the reading ends there at "Прервать", at another file opened, and when
// the program closes.
void ResponsiveTest::AnswersWhileReadingALargeSvgAndBreaksItOff() {
  const QString big = dir.filePath("big.svg"), small = dir.filePath("small.plt");
  QVERIFY(WriteLargeSvg(big, 32u << 20));
  QFile plt(small);
  QVERIFY(plt.open(QIODevice::WriteOnly) && plt.write("IN;SP1;PU0,0;PD400,0;") > 0);
  plt.close();
  Show();
  MessageCapture messages;
  for (const QString how : {"click", "another", "close"}) {
    QSignalSpy progress(app->Client(), &PlotWindow::Progress);
    app->ShowFile(&big);
    QTRY_VERIFY_WITH_TIMEOUT(ReadingSvgDocument(progress), 30000);
    const double longest = RoundTrips(app->Frame(), app->Client(), 3);
    QVERIFY2(longest >= 0, longest == -2 ? "the reading ended" : "an event was not answered");
    QElapsedTimer broken;
    broken.start();
    if (how == "close") {
      app.reset();
      std::printf("closed while reading an SVG document after %.1f ms\n", broken.nsecsElapsed() / 1e6);
      break;
    }
    std::printf("%s: longest round trip while reading an SVG document: %.1f ms\n", qPrintable(how),
                longest);
    if (how == "click") {
      QTest::mouseClick(app->Frame()->BreakOffButton(), Qt::LeftButton);
      QTRY_COMPARE(app->FileName(), "");
      QCOMPARE(app->Frame()->statusBar()->currentMessage(), "Чтение чертежа прервано");
    } else {
      app->ShowFile(&small);
      QTRY_VERIFY(app->Client()->DrawingReady());
      QCOMPARE(app->FileName(), small);
    }
    std::printf("%s: the SVG reading ended after %.1f ms\n", qPrintable(how), broken.nsecsElapsed() / 1e6);
    QVERIFY(!app->Client()->Busy());
  }
  QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join("|")));
}

int main(int argc, char** argv) {
  XServer server;
  if (server.display.isEmpty()) {
    std::fprintf(stderr, "responsive_test: cannot start Xvfb (scripts/install-deps installs it)\n");
    return 1;
  }
  setenv("DISPLAY", server.display.constData(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication application(argc, argv);
  ResponsiveTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "responsive_test.moc"
