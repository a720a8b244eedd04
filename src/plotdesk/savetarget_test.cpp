// The file of a save: left as it was when the save is given up before it
// starts, emptied once it starts, removed only when this save made it.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "plotdesk/savetarget.h"

namespace {

// Answers "(none)" for a file that cannot be opened, which keeps a missing file apart from an
// empty one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

}  // namespace

class SaveTargetTest : public QObject {
  Q_OBJECT
 private slots:
  void LeavesOrEmptiesTheFile_data();
  void LeavesOrEmptiesTheFile();
  void RemovesOnlyTheFileItMade();
  void ReportsAFileThatCannotBeMade();
};

void SaveTargetTest::LeavesOrEmptiesTheFile_data() {
  QTest::addColumn<bool>("existing");
  QTest::addColumn<bool>("kept");
  QTest::addColumn<QByteArray>("after");
  QTest::newRow("new, given up") << false << false << QByteArray("(none)");
  QTest::newRow("new, kept") << false << true << QByteArray("new");
  // The old text is longer than "new" on purpose: without the emptying, the kept case would leave
  // "new old, longer bytes".
  QTest::newRow("old, given up") << true << false << QByteArray("the old, longer bytes");
  QTest::newRow("old, kept") << true << true << QByteArray("new");
}

void SaveTargetTest::LeavesOrEmptiesTheFile() {
  QFETCH(bool, existing);
  QFETCH(bool, kept);
  QFETCH(QByteArray, after);
  QTemporaryDir dir;
  const QString name = dir.filePath("out.647");
  if (existing) {
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("the old, longer bytes");
  }
  {
    // The inner block ends the target's life before the file is read back, since its destructor
    // decides whether the file is removed.
    SaveTarget target(name);
    std::FILE* stream = target.Release();
    QVERIFY(stream);
    if (kept) {
      // Comes before the first write: it cuts an old file to nothing, and would take along bytes
      // already flushed to it.
      QVERIFY(target.Keep());
      std::fputs("new", stream);
    }
    // Release() handed the stream over, so the destructor will not close it; closing here also
    // flushes "new" to the file.
    QCOMPARE(std::fclose(stream), 0);
  }
  QCOMPARE(ReadAll(name), after);
}

// Another file put under the name meanwhile is not this save's to remove.
void SaveTargetTest::RemovesOnlyTheFileItMade() {
  QTemporaryDir dir;
  const QString name = dir.filePath("out.647");
  {
    SaveTarget target(name);
    std::FILE* stream = target.Release();
    QVERIFY(stream);
    // The stream is still open, so the removed file keeps its inode and the file made next under
    // the same name cannot be given it. The destructor then finds another identity under the name
    // and leaves it alone.
    QVERIFY(QFile::remove(name));
    QFile other(name);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("another's");
    QCOMPARE(std::fclose(stream), 0);
  }
  QCOMPARE(ReadAll(name), QByteArray("another's"));
}

void SaveTargetTest::ReportsAFileThatCannotBeMade() {
  QTemporaryDir dir;
  // Two ways to fail: a parent directory that does not exist, and a name that is itself a
  // directory, which exists but cannot be opened for writing.
  for (const QString& name : {dir.filePath("missing/out.647"), dir.path()}) {
    SaveTarget target(name);
    QVERIFY2(target.Release() == nullptr, qPrintable(name));
  }
  // Neither failed attempt may leave anything behind, the missing directory included.
  QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(SaveTargetTest)
#include "savetarget_test.moc"
