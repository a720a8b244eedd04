// The settings kept between runs: a round trip of every value, files that are
// damaged or not ours, values that the dialogs would refuse, the recent files.
#include "plotdesk/desksettings.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The switches, numbers and texts differ from DeskState's own defaults, so a field that Save or
// Load dropped comes back as its default and fails ExpectSame.
DeskState Changed() {
  DeskState s;
  s.serial = SerialParams(0, 2400, 8, SerialParams::None, 2, 0);
  s.device = "/dev/ttyUSB0";
  // Four different margins: the file keeps top before bottom while this constructor takes bottom
  // first, so a mix-up of the two shows.
  s.paper = Paper(0, 0, 297, 210, 10.5, 20, 5, 7.25);
  s.placement = Placement::Fit;
  s.optimise = true;
  s.tolerance = 0.125;
  s.extended = true;
  ParseMotion("down=80,pen=3,buffer=2", &s.motion);
  s.pens = "#ff0000=2,Контур=1,only=2,Контур";
  // The length is given because the second byte is zero and would end a C string: 3 bytes and the
  // 9 of " geometry" make 12.
  s.geometry = QByteArray("\x01\x00\xff geometry", 12);
  s.folder = "/home/anna/чертежи";
  s.recent = QStringList{"/home/anna/чертежи/a b.plt", "/tmp/x.647"};
  return s;
}

// The serial line and the motion are compared as text, the form in which they are saved. A failing
// QCOMPARE returns from this helper only; the calling test is marked failed but runs on.
void ExpectSame(const DeskState& a, const DeskState& b) {
  QCOMPARE(QString(a.serial), QString(b.serial));
  QCOMPARE(a.device, b.device);
  QCOMPARE(a.paper.Size.x, b.paper.Size.x);
  QCOMPARE(a.paper.Size.y, b.paper.Size.y);
  QCOMPARE(a.paper.MLeft, b.paper.MLeft);
  QCOMPARE(a.paper.MRight, b.paper.MRight);
  QCOMPARE(a.paper.MTop, b.paper.MTop);
  QCOMPARE(a.paper.MBottom, b.paper.MBottom);
  QCOMPARE(a.placement, b.placement);
  QCOMPARE(a.optimise, b.optimise);
  QCOMPARE(a.tolerance, b.tolerance);
  QCOMPARE(a.extended, b.extended);
  QCOMPARE(FormatMotion(a.motion), FormatMotion(b.motion));
  QCOMPARE(a.pens, b.pens);
  QCOMPARE(a.geometry, b.geometry);
  QCOMPARE(a.folder, b.folder);
  QCOMPARE(a.recent, b.recent);
}

// The QFile closes on return, which flushes it, so the bytes are on disk before a test loads them.
bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

// QtTest runs the private slots one by one as tests; the one ending in _data supplies the rows for
// its namesake. Tests that need a file make a temporary folder of their own, so none depends on
// another.
class DeskSettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void KeepsEveryValue();
  void NoFileKeepsTheDefaultsQuietly();
  void IgnoresAFileThatIsDamagedOrNotOurs_data();
  void IgnoresAFileThatIsDamagedOrNotOurs();
  void IgnoresWhatIsNoFile();
  void LeavesOutTheValuesTheDialogsWouldRefuse();
  void ReplacesAnUnreadFileOnSave();
  void KeepsTheLastFourDrawingsNewestFirst();
};

void DeskSettingsTest::KeepsEveryValue() {
  QTemporaryDir dir;
  // The folder does not exist yet: the first save makes it.
  const DeskSettings settings(dir.filePath("cm6470/plotdesk.conf"));
  QVERIFY(settings.Save(Changed()));
  DeskState read;
  QCOMPARE(settings.Load(&read), QString());
  ExpectSame(read, Changed());
  // Without pens given, the file has no line for them, as before there were any.
  DeskState none = Changed();
  none.pens.clear();
  // Goes over the file that just held pens: the line vanishes only because Save clears the file
  // and skips an entry whose value is invalid.
  QVERIFY(settings.Save(none));
  QFile f(settings.Path());
  QVERIFY(f.open(QIODevice::ReadOnly));
  // Searches the whole file, so no other key or value in Changed may contain these letters.
  QVERIFY(!f.readAll().contains("pens"));
}

// Both loads return before they touch the state: the first finds nothing at its path, the second
// has an empty path.
void DeskSettingsTest::NoFileKeepsTheDefaultsQuietly() {
  QTemporaryDir dir;
  DeskState read;
  QCOMPARE(DeskSettings(dir.filePath("none.conf")).Load(&read), QString());
  QCOMPARE(DeskSettings(QString()).Load(&read), QString());
  ExpectSame(read, DeskState());
  QVERIFY(DeskSettings(QString()).Save(Changed()));  // keeps nothing, fails nothing
}

void DeskSettingsTest::IgnoresAFileThatIsDamagedOrNotOurs_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("reason");
  // Split after \x7f because a hex escape takes in every hex digit that follows, and E is one.
  static const char binary[] = "\x7f" "ELF\x02\x01\x01\0\0\0[\xff\xfe=\n\0paper=1";
  // The size comes from the array, as the bytes contain zeros; the 1 taken off is the literal's
  // terminator.
  QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1) << "это не файл plotdesk";
  QTest::newRow("another program's") << QByteArray("[General]\nformat=other-2\npaper=100,100,0,0,0,0\n")
                                     << "это не файл plotdesk";
  QTest::newRow("no format") << QByteArray("paper=100,100,0,0,0,0\nplacement=fit\n")
                             << "это не файл plotdesk";
  // An empty file passes the checks on kind and size and is refused only for its missing format.
  QTest::newRow("empty") << QByteArray() << "это не файл plotdesk";
}

void DeskSettingsTest::IgnoresAFileThatIsDamagedOrNotOurs() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, reason);
  QTemporaryDir dir;
  const QString path = dir.filePath("plotdesk.conf");
  QVERIFY(Write(path, bytes));
  DeskState read;
  const QString notice = DeskSettings(path).Load(&read);
  QVERIFY2(notice.contains(reason) && notice.contains(path), qPrintable(notice));
  ExpectSame(read, DeskState());
}

// A directory, a FIFO nobody writes to, a link to nowhere or a huge file at the
// settings' place: told of and left alone, without waiting; only the FIFO and
// the directory are not written over.
void DeskSettingsTest::IgnoresWhatIsNoFile() {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo.conf"), sub = dir.filePath("dir.conf");
  const QString dangling = dir.filePath("dangling.conf"), huge = dir.filePath("huge.conf");
  // Opening this for reading would block for want of a writer, so the test hangs if Load opens the
  // path before looking at its kind.
  QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  QVERIFY(QDir().mkdir(sub));
  // exists() follows the link and answers false; Load's isSymLink check is what keeps this from
  // passing quietly as no file.
  QVERIFY(QFile::link(dir.filePath("none"), dangling));
  QFile big(huge);
  // One byte over the limit, 1048577; a file of exactly kMostBytes would still be opened.
  QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(DeskSettings::kMostBytes + 1));
  big.close();
  for (const QString& path : {fifo, sub, dangling, huge}) {
    DeskState read;
    const QString notice = DeskSettings(path).Load(&read);
    QVERIFY2(notice.contains("это не файл plotdesk"), qPrintable(path + ": " + notice));
    ExpectSame(read, DeskState());
  }
  QVERIFY(!DeskSettings(fifo).Save(Changed()));
  QVERIFY(!DeskSettings(sub).Save(Changed()));
}

void DeskSettingsTest::LeavesOutTheValuesTheDialogsWouldRefuse() {
  QTemporaryDir dir;
  const QString path = dir.filePath("plotdesk.conf");
  // QSettings reads [General] as the keys without a group. The quotes keep a value with commas in
  // one piece, where QSettings would otherwise make a list of it. The paper fails on width alone:
  // 421 is over 420, while 297 is still allowed.
  QVERIFY(Write(path,
                "[General]\nformat=cm6470-plotdesk-1\n"
                "serial=\"COM2:1234,7,e,1\"\n"         // a speed the dialog does not offer
                "paper=\"421,297,1,1,1,1\"\n"          // wider than the reach
                "placement=diagonal\n"
                "motion=\"down=0\"\n"                  // no plotter moves that slowly
                "device=ttyUSB0\n"                     // not a path
                "optimise=yes\n"
                "tolerance=11\n"                      // more than the dialog takes
                "pens=\"#ff0000=0\"\n"                 // pens count from 1
                "hpgl2=true\n"                         // sound: read
                "[files]\nrecent=relative.plt\n"));
  DeskState read;
  const QString notice = DeskSettings(path).Load(&read);
  for (const char* key : {"serial", "paper", "placement", "motion", "device", "optimise",
                          "tolerance", "pens", "files/recent"}) {
    QVERIFY2(notice.contains(key), key);
  }
  QVERIFY(!notice.contains("hpgl2"));
  // Load tries every entry on a copy of the state and drops the copy when the value is refused, so
  // nine bad values do not keep hpgl2 from reaching extended.
  QVERIFY(read.extended);
  DeskState defaults;
  defaults.extended = true;
  ExpectSame(read, defaults);
}

void DeskSettingsTest::ReplacesAnUnreadFileOnSave() {
  QTemporaryDir dir;
  const QString path = dir.filePath("plotdesk.conf");
  QVERIFY(Write(path, "format=other\nforeign=1\n"));
  const DeskSettings settings(path);
  QVERIFY(settings.Save(Changed()));
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  // Setting the new values alone would leave this key in place, since QSettings merges them with
  // what the file holds.
  QVERIFY(!f.readAll().contains("foreign"));
  DeskState read;
  QCOMPARE(settings.Load(&read), QString());
  ExpectSame(read, Changed());
}

void DeskSettingsTest::KeepsTheLastFourDrawingsNewestFirst() {
  QStringList recent;
  // After /c the list is /c /b /a; the second /b moves to the front, /b /c /a; /d makes four, and
  // /e pushes out /a.
  for (const char* name : {"/a", "/b", "/c", "/b", "/d", "/e"}) AddRecent(recent, name);
  QCOMPARE(recent, (QStringList{"/e", "/d", "/b", "/c"}));
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below it.
QTEST_MAIN(DeskSettingsTest)
#include "desksettings_test.moc"
