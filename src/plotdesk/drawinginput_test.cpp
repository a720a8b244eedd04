// Drawing files as the worker reads them: a FIFO is spooled without waiting for
// its writer, a stop ends a reading that would take long, a read error is kept.
#include "plotdesk/drawinginput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <thread>

#include "plotting/drawings.h"

class DrawingInputTest : public QObject {
  Q_OBJECT
 private slots:
  void OpensAFifoWithoutItsWriterAndReadsWhatComes();
  void StopEndsAFileThatNeverEnds();
  void KeepsTheReadErrorAndTheOpenError();
  void CountsThePositionForTheProgress();
};

// The spool opens a FIFO without its writer and reads it to the writer's end;
// the drawing then replays it as often as it is asked to.
void DrawingInputTest::OpensAFifoWithoutItsWriterAndReadsWhatComes() {
  QTemporaryDir dir;
  const QByteArray fifo = QFile::encodeName(dir.filePath("f.plt"));
  QVERIFY(mkfifo(fifo.constData(), 0600) == 0);
  auto control = std::make_shared<ReplayWorker::Control>();
  std::thread slow([&fifo] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // no writer yet
    const int writer = open(fifo.constData(), O_WRONLY);
    for (const char* piece : {"IN;SP1;", "PU0,0;PD40,0;"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      (void)!write(writer, piece, strlen(piece));
    }
    close(writer);
  });
  OpenedDrawing opened = OpenDrawing(dir.filePath("f.plt"), Coord(210, 148), control);
  slow.join();
  QVERIFY(opened.drawing);
  for (int pass = 0; pass < 2; ++pass) {
    opened.drawing->Rewind();
    int elements = 1;
    while (++*opened.drawing) ++elements;
    QCOMPARE(elements, 4);  // IN, SP, PU, PD
  }
}

void DrawingInputTest::StopEndsAFileThatNeverEnds() {
  auto control = std::make_shared<ReplayWorker::Control>();
  std::thread stopper([control] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    control->stop = true;
  });
  // /dev/zero can be read only once: it is spooled, and would be until the
  // spool's bound; the stop ends that.
  OpenedDrawing opened = OpenDrawing("/dev/zero", Coord(210, 148), control);
  stopper.join();
  QVERIFY(!opened.drawing);
  QCOMPARE(opened.error, ECANCELED);
  QVERIFY(opened.readFailed);
  QVERIFY(control->done > 0);
  // A regular file of zeros: no command in it, the interpreter looks for one
  // up to the end; the stop ends the reading there too.
  QTemporaryDir dir;
  QFile zeros(dir.filePath("zeros.plt"));
  QVERIFY(zeros.open(QIODevice::WriteOnly) && zeros.resize(qint64(1) << 30));
  zeros.close();
  control->stop = false;
  std::thread again([control] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    control->stop = true;
  });
  opened = OpenDrawing(zeros.fileName(), Coord(210, 148), control);
  again.join();
  QVERIFY(opened.drawing);
  QVERIFY(control->done < zeros.size());
  QCOMPARE(++*opened.drawing, 0);
}

void DrawingInputTest::KeepsTheReadErrorAndTheOpenError() {
  auto control = std::make_shared<ReplayWorker::Control>();
  // Reading a process's own memory from its start fails with EIO.
  OpenedDrawing mem = OpenDrawing("/proc/self/mem", Coord(210, 148), control);
  QVERIFY(mem.drawing);
  QCOMPARE(mem.drawing->ReadError(), EIO);
  QTemporaryDir dir;
  const struct {
    QString name;
    int error;
  } cases[] = {{dir.filePath("missing.plt"), ENOENT}, {dir.path(), EISDIR}};
  for (const auto& c : cases) {
    OpenedDrawing opened = OpenDrawing(c.name, Coord(210, 148), control);
    QVERIFY(!opened.drawing);
    QCOMPARE(opened.error, c.error);
  }
}

void DrawingInputTest::CountsThePositionForTheProgress() {
  QTemporaryDir dir;
  QFile file(dir.filePath("a.plt"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("IN;") + QByteArray(200000, ' ') + "PD1,1;");
  file.close();
  auto control = std::make_shared<ReplayWorker::Control>();
  OpenedDrawing opened = OpenDrawing(file.fileName(), Coord(210, 148), control);
  QVERIFY(opened.drawing);
  while (++*opened.drawing) {
  }
  QCOMPARE(control->total.load(), file.size());
  QCOMPARE(control->done.load(), file.size());
  opened.drawing->Rewind();  // back to the start: the position follows
  QVERIFY(control->done < file.size());
}

QTEST_MAIN(DrawingInputTest)
#include "drawinginput_test.moc"
