// The windowed program's serial port: the line format, opening through the COM
// device rule, reads that never wait, writes that reach the far end, and the
// reports of a device that is missing or hangs up.
#include "plotdesk/qtserialport.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QtTest>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/serial_device.h"
#include "platform/test_pty.h"

Q_DECLARE_METATYPE(QSerialPort::Parity)

namespace {

// Points CM6470_COM<n> at a device while it lives.
class ComVariable {
 public:
  ComVariable(int n, const std::string& path) : name(ComVariableName(n)) {
    setenv(name.c_str(), path.c_str(), 1);
  }
  ~ComVariable() { unsetenv(name.c_str()); }

 private:
  std::string name;
};

// What stty says of the device, or sets on it.
std::string Stty(const std::string& device, const std::string& args) {
  std::string out;
  FILE* p = popen(("stty -F " + device + " " + args + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

// Runs child in a process of its own; its raw wait status.
template <typename F>
int InChild(F child) {
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  int st = 0;
  waitpid(pid, &st, 0);
  return st;
}

SerialParams Settings(uint16_t port) {
  return SerialParams(port, 9600, 7, SerialParams::Even, 1, 0);
}

}  // namespace

class QtSerialPortTest : public QObject {
  Q_OBJECT
 private slots:
  void MapsTheSettings_data();
  void MapsTheSettings();
  void RejectsWhatNoLineTakes();
  void ReadsWithoutWaitingAndWritesFramesAtOnce();
  void OpensOnce();
  void SendsWhatIsQueuedBeforeClosing();
  void NamesPortDeviceAndReasonWhenItCannotOpen_data();
  void NamesPortDeviceAndReasonWhenItCannotOpen();
  void ReportsAHangUp();
  void LosesTheLineOnlyByItsOwnState();
  void AQuietLineWithAStaleErrnoStaysUp();
  void LineInUseByPlotlineOrAnotherPortIsBusy();
  void PutsBackTheSettingsItFound();
  void RefusesTheControllingTerminal();
  void PermissionDeniedNamesTheGroupToJoin();
  void BusyNamesTheProcessThatHoldsTheLine();
};

void QtSerialPortTest::MapsTheSettings_data() {
  QTest::addColumn<int>("par");
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("stop");
  QTest::addColumn<QSerialPort::Parity>("parity");
  QTest::newRow("2400,n,8,1") << 0 << 8 << 1 << QSerialPort::NoParity;
  QTest::newRow("even, 7, 2") << 1 << 7 << 2 << QSerialPort::EvenParity;
  QTest::newRow("odd") << 2 << 7 << 1 << QSerialPort::OddParity;
  QTest::newRow("any other parity is odd") << 3 << 5 << 1 << QSerialPort::OddParity;
}

void QtSerialPortTest::MapsTheSettings() {
  QFETCH(int, par);
  QFETCH(int, size);
  QFETCH(int, stop);
  QFETCH(QSerialPort::Parity, parity);
  SerialParams s(0, 2400, uint16_t(size), SerialParams::Parity(par), uint16_t(stop), 0);
  const std::optional<QtLineFormat> f = LineFormatOf(s);
  QVERIFY(f);
  QCOMPARE(f->baud, 2400);
  QCOMPARE(int(f->dataBits), size);
  QCOMPARE(f->parity, parity);
  QCOMPARE(f->stopBits, stop == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop);
}

void QtSerialPortTest::RejectsWhatNoLineTakes() {
  const SerialParams bad[] = {
      {1, 9600, 9, SerialParams::Even, 1, 0}, {1, 9600, 4, SerialParams::Even, 1, 0},
      {1, 9600, 7, SerialParams::Even, 3, 0}, {1, 9600, 7, SerialParams::Even, 0, 0},
      {1, 0, 7, SerialParams::Even, 1, 0},
  };
  for (const SerialParams& s : bad) QVERIFY(!LineFormatOf(s));
}

void QtSerialPortTest::ReadsWithoutWaitingAndWritesFramesAtOnce() {
  TestPty pty;
  QVERIFY(pty.Ok());
  ComVariable com(2, pty.Slave());
  DeskSerialPort port;
  QCOMPARE(port.Open(Settings(1)), 0);
  QCOMPARE(port.Failed(), 0);
  QCOMPARE(port.Error(), "");

  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 100; ++i) QCOMPARE(port.GetByte(), -1);
  QVERIFY2(clock.elapsed() < 500, "reading with nothing waiting must not wait");

  // No event loop runs here: the port takes the bytes in by itself.
  pty.Send("TT\xff");
  QElapsedTimer wait;
  wait.start();
  int c = -1;
  while ((c = port.GetByte()) == -1 && wait.elapsed() < 2000) {
  }
  QCOMPARE(c, int('T'));
  QCOMPARE(port.GetByte(), int('T'));
  QCOMPARE(port.GetByte(), 0xff);
  QCOMPARE(port.GetByte(), -1);

  for (char ch : std::string("\nPS;SO;\n")) port << static_cast<unsigned char>(ch);
  QCOMPARE(pty.Receive(8), std::string("\nPS;SO;\n"));
}

void QtSerialPortTest::OpensOnce() {
  TestPty pty;
  QVERIFY(pty.Ok());
  DeskSerialPort port;
  {
    ComVariable com(1, pty.Slave());
    QCOMPARE(port.Open(Settings(0)), 0);
  }
  // Opened already: the device is not looked up again.
  ComVariable gone(1, "/nonexistent/tty");
  QCOMPARE(port.Open(Settings(0)), 0);
  QCOMPARE(port.Failed(), 0);
  port << 'A' << '\n';
  QCOMPARE(pty.Receive(2), std::string("A\n"));
}

// The closing line of a broken-off plot is written just before the port goes.
void QtSerialPortTest::SendsWhatIsQueuedBeforeClosing() {
  TestPty pty;
  QVERIFY(pty.Ok());
  ComVariable com(2, pty.Slave());
  {
    DeskSerialPort port;
    QCOMPARE(port.Open(Settings(1)), 0);
    for (char ch : std::string("\nPK;")) port << static_cast<unsigned char>(ch);
    QVERIFY(port.Drain(DeskSerialPort::kDrainMs));
  }
  QCOMPARE(pty.Receive(4), std::string("\nPK;"));
}

void QtSerialPortTest::NamesPortDeviceAndReasonWhenItCannotOpen_data() {
  QTest::addColumn<int>("port");
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("error");
  // QSerialPort locks a device by the last part of its name, even a missing one:
  // a name of this run's own keeps parallel runs apart.
  const QString missing = "/nonexistent/tty-" + QString::number(QCoreApplication::applicationPid());
  QTest::newRow("missing device") << 2 << missing
                                  << "COM3 (" + missing + "): No such file or directory";
  QTest::newRow("COM9 has no device") << 8 << ""
                                      << "COM9: такого порта нет";
}

void QtSerialPortTest::NamesPortDeviceAndReasonWhenItCannotOpen() {
  QFETCH(int, port);
  QFETCH(QString, device);
  QFETCH(QString, error);
  ComVariable com(port + 1, device.toStdString());
  DeskSerialPort p;
  QCOMPARE(p.Open(Settings(uint16_t(port))), 1);
  QCOMPARE(p.Failed(), 1);
  QCOMPARE(QString::fromUtf8(p.Error()).section('\n', 0, 0), error);
  QCOMPARE(p.GetByte(), -1);
  p << 'x';  // lost, harmlessly
}

void QtSerialPortTest::ReportsAHangUp() {
  TestPty pty;
  QVERIFY(pty.Ok());
  ComVariable com(2, pty.Slave());
  DeskSerialPort port;
  QCOMPARE(port.Open(Settings(1)), 0);
  pty.Hangup();
  QElapsedTimer wait;
  wait.start();
  while (!port.Failed() && wait.elapsed() < 2000) QCOMPARE(port.GetByte(), -1);
  QCOMPARE(port.Failed(), 1);
  const QString error = QString::fromUtf8(port.Error());
  QVERIFY2(error.startsWith(QString::fromStdString("COM2 (" + pty.Slave() + "): ")),
           qPrintable(error));
  QCOMPARE(port.GetByte(), -1);
}

void QtSerialPortTest::LosesTheLineOnlyByItsOwnState() {
  const struct {
    QSerialPort::SerialPortError error;
    bool hungUp, lost;
  } cases[] = {
      {QSerialPort::ReadError, false, false},     {QSerialPort::ReadError, true, true},
      {QSerialPort::ResourceError, false, false}, {QSerialPort::ResourceError, true, true},
      {QSerialPort::WriteError, false, true},     {QSerialPort::TimeoutError, false, false},
      {QSerialPort::TimeoutError, true, false},   {QSerialPort::NoError, true, false},
  };
  for (const auto& c : cases) {
    QCOMPARE(LineLostBy(c.error, c.hungUp), c.lost);
  }
}

// What the event loop meets when a tick has already taken the byte that woke it:
// a read that finds nothing, with errno at EAGAIN from somebody else's read.
void QtSerialPortTest::AQuietLineWithAStaleErrnoStaysUp() {
  TestPty pty;
  QVERIFY(pty.Ok());
  ComVariable com(2, pty.Slave());
  DeskSerialPort port;
  QCOMPARE(port.Open(Settings(1)), 0);
  auto* device = qobject_cast<QSerialPort*>(port.Device());
  QVERIFY(device);
  for (int i = 0; i < 3; ++i) {
    errno = EAGAIN;
    emit device->errorOccurred(QSerialPort::ResourceError);
    errno = EAGAIN;
    emit device->errorOccurred(QSerialPort::ReadError);
  }
  QCOMPARE(port.Failed(), 0);
  pty.Send("T");
  QElapsedTimer wait;
  wait.start();
  int c = -1;
  while (c == -1 && wait.elapsed() < 2000) c = port.GetByte();
  QCOMPARE(c, int('T'));
}

// plotline and plotdesk on one line would take each other's replies.
void QtSerialPortTest::LineInUseByPlotlineOrAnotherPortIsBusy() {
  TestPty pty;
  QVERIFY(pty.Ok());
  ComVariable com(2, pty.Slave());
  const QString busy = QString::fromStdString("COM2 (" + pty.Slave() + "): ") +
                       QString::fromLocal8Bit(std::strerror(EBUSY));
  {
    SerialDevice plotline;
    QCOMPARE(plotline.Open(pty.Slave().c_str()), 0);
    DeskSerialPort port;
    QCOMPARE(port.Open(Settings(1)), 1);
    QCOMPARE(port.Failed(), 1);
    QCOMPARE(QString::fromUtf8(port.Error()).section('\n', 0, 0), busy);
  }
  DeskSerialPort port;
  QCOMPARE(port.Open(Settings(1)), 0);
  SerialDevice plotline;
  QCOMPARE(plotline.Open(pty.Slave().c_str()), EBUSY);
  // QSerialPort calls a line locked by another user a permission error.
  DeskSerialPort second;
  QCOMPARE(second.Open(Settings(1)), 1);
  QCOMPARE(QString::fromUtf8(second.Error()).section('\n', 0, 0), busy);
  pty.Send("T");
  QElapsedTimer wait;
  wait.start();
  int c = -1;
  while ((c = port.GetByte()) == -1 && wait.elapsed() < 2000) {
  }
  QCOMPARE(c, int('T'));
}

void QtSerialPortTest::PutsBackTheSettingsItFound() {
  TestPty pty;
  QVERIFY(pty.Ok());
  ComVariable com(2, pty.Slave());
  QCOMPARE(Stty(pty.Slave(), "1200 icanon echo"), std::string());
  const std::string before = Stty(pty.Slave(), "-a");
  QVERIFY2(before.find("speed 1200 baud") != std::string::npos, before.c_str());
  {
    DeskSerialPort port;
    QCOMPARE(port.Open(Settings(1)), 0);
    const std::string during = Stty(pty.Slave(), "-a");
    QVERIFY2(during.find("speed 9600 baud") != std::string::npos, during.c_str());
    QVERIFY2(during.find("-icanon") != std::string::npos, during.c_str());
  }
  QCOMPARE(Stty(pty.Slave(), "-a"), before);
  // Also when plotdesk is ended by a signal while the port is open.
  const int st = InChild([] {
    signal(SIGTERM, SIG_DFL);  // the test framework's own handler is no program's
    DeskSerialPort port;
    if (port.Open(Settings(1)) != 0) return 1;
    raise(SIGTERM);
    return 2;
  });
  QVERIFY(WIFSIGNALED(st));
  QCOMPARE(WTERMSIG(st), SIGTERM);
  QCOMPARE(Stty(pty.Slave(), "-a"), before);
}

void QtSerialPortTest::RefusesTheControllingTerminal() {
  TestPty pty;
  QVERIFY(pty.Ok());
  ComVariable com(2, pty.Slave());
  const int st = InChild([&] {
    setsid();
    int fd = open(pty.Slave().c_str(), O_RDWR);  // becomes the controlling terminal
    DeskSerialPort port;
    const std::string want = "COM2 (" + pty.Slave() +
                             "): это управляющий терминал программы, а не линия к плоттеру\n";
    return fd >= 0 && port.Open(Settings(1)) == 1 &&
                   std::string(port.Error()).substr(0, want.size()) == want
               ? 0
               : 1;
  });
  QVERIFY(WIFEXITED(st));
  QCOMPARE(WEXITSTATUS(st), 0);
}

// The message box gets the same text as plotline: the test runs as root, makes the
// device dialout's and opens it as a user who is not in that group.
void QtSerialPortTest::PermissionDeniedNamesTheGroupToJoin() {
  const group* dialout = getgrnam("dialout");
  if (geteuid() != 0 || !dialout) QSKIP("needs root and the group dialout");
  TestPty pty;
  QVERIFY(pty.Ok());
  QCOMPARE(chown(pty.Slave().c_str(), 0, dialout->gr_gid), 0);
  QCOMPARE(chmod(pty.Slave().c_str(), 0660), 0);
  ComVariable com(2, pty.Slave());
  const int st = InChild([&] {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 2;
    DeskSerialPort port;
    const std::string want = "COM2 (" + pty.Slave() + "): Permission denied\n  Устройство " +
                             pty.Slave() +
                             " доступно группе dialout, а пользователь nobody в неё не входит.\n"
                             "  Добавьте его в группу: sudo usermod -aG dialout $USER, затем "
                             "войдите в систему заново.";
    return port.Open(Settings(1)) == 1 && port.Error() == want ? 0 : 1;
  });
  QVERIFY(WIFEXITED(st));
  QCOMPARE(WEXITSTATUS(st), 0);
}

void QtSerialPortTest::BusyNamesTheProcessThatHoldsTheLine() {
  TestPty pty;
  QVERIFY(pty.Ok());
  ComVariable com(2, pty.Slave());
  int ready[2];
  QCOMPARE(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {  // another plotline: holds the line until killed
    SerialDevice line;
    char c = line.Open(pty.Slave().c_str()) == 0 ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  QCOMPARE(read(ready[0], &c, 1), ssize_t(1));
  QCOMPARE(c, 'y');
  DeskSerialPort port;
  QCOMPARE(port.Open(Settings(1)), 1);
  const QString error = QString::fromUtf8(port.Error());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // The kernel keeps 15 characters of a command's name.
  QCOMPARE(error, QString::fromStdString("COM2 (" + pty.Slave() +
                                         "): Device or resource busy\n  Устройство занято: его "
                                         "держит процесс " +
                                         std::to_string(holder) + " (plotdesk_qtseri)."));
}

QTEST_GUILESS_MAIN(QtSerialPortTest)
#include "qtserialport_test.moc"
