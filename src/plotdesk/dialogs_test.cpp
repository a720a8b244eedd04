// The paper and serial dialogs (set-up, checks, messages, OK and Cancel) and the
// about box's texts from the version block.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QComboBox>
#include <QtTest>

#include "plotdesk/aboutdialog.h"
#include "plotdesk/papersetupdialog.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/qttranslation.h"
#include "plotdesk/serialsetupdialog.h"
#include "plotdesk/testsupport.h"
#include "plotdesk/versioninfo.h"
#include "platform/test_pty.h"

using P = PaperSetupDialog;
using S = SerialSetupDialog;

namespace {

// A3 lying, 1 mm margins all round. Paper's last two arguments are the bottom and then the top
// margin, as PaperSetupShowsAFreeSize proves with 7 and 8.
const Paper kA3(0, 0, 420, 297, 1, 1, 1, 1);

// Top comes before bottom here, the reverse of Paper's constructor. The pointers are borrowed, so
// the strings must outlive the call to Fill.
struct Entries {
  const char *width, *height, *left, *right, *top, *bottom;
};

// Touches the edits alone. A test that wants these sizes used must also check IdFree, since a
// checked preset wins over them. setText cuts a text at the edit's maxLength of 5, so longer
// entries would not arrive whole.
void Fill(PaperSetupDialog& d, const Entries& e) {
  const std::pair<int, const char*> edits[] = {{P::IdWidth, e.width}, {P::IdHeight, e.height},
                                               {P::IdLeft, e.left},   {P::IdRight, e.right},
                                               {P::IdTop, e.top},     {P::IdBottom, e.bottom}};
  for (auto [id, text] : edits) d.Edit(id)->setText(text);
}

// Compares every part that the dialog can write, so that a cancelled or refused dialog can be
// shown to have left the paper alone.
bool SamePaper(const Paper& a, const Paper& b) {
  return a.Origin == b.Origin && a.Size == b.Size && a.MLeft == b.MLeft && a.MRight == b.MRight &&
         a.MTop == b.MTop && a.MBottom == b.MBottom;
}

// Every text control shows its text whole at the size the dialog gives it.
void ExpectNothingClipped(QDialog& d) {
  // The search is recursive and takes in controls of every kind; those that match no branch below
  // leave text empty and are skipped.
  for (QWidget* w : d.findChildren<QWidget*>()) {
    QString text;
    int need = 0;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      // The size hint counts the frame or the indicator beside the text, not just the letters.
      text = b->text(), need = b->sizeHint().width();
    } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) {
      // Labels that wrap are left out: a width smaller than the whole text only gives them more
      // lines.
      text = l->text(), need = l->sizeHint().width();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      // A group box's size hint speaks for its contents, so the title is measured with the box's
      // own font.
      text = g->title(), need = g->fontMetrics().horizontalAdvance(g->title());
    }
    if (text.isEmpty()) continue;
    // A failure returns from this helper only. The calling test runs on, but is still counted as
    // failed.
    QVERIFY2(w->width() >= need, qPrintable(text));
    // QRect's right() is left + width - 1, hence the strict comparison: a control at 90 that is 10
    // wide ends at 99 and still fits a dialog 100 wide.
    QVERIFY2(w->geometry().right() < d.width() && w->geometry().bottom() < d.height(),
             qPrintable(text));
  }
}

// The texts (or, for edits, the control numbers) of the first n controls that Tab
// reaches from the first one.
QStringList TabOrder(QWidget* first, int n) {
  QStringList order;
  QWidget* w = first;
  // The focus chain is a ring, so asking for more controls than there are starts over at the
  // first. The limit of 100 steps ends the walk when too few controls qualify.
  for (int i = 0; i < 100 && order.size() < n; ++i, w = w->nextInFocusChain()) {
    // Tab passes over disabled controls, but the chain still holds them, as it does widgets that
    // take no focus.
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()) continue;
    auto* b = qobject_cast<QAbstractButton*>(w);
    order << (b ? b->text() : w->objectName());
  }
  return order;
}

}  // namespace

// Qt Test runs each private slot as a test, in the order declared. The slots share one process, so
// environment variables set in one would be seen by the dialogs of those after it.
class DialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void PaperSetupShowsThePaper();
  void PaperSetupShowsAFreeSize();
  // Not a test itself: Qt Test pairs it by its _data suffix with PaperChecks, which then runs once
  // for each row.
  void PaperChecks_data();
  void PaperChecks();
  void PresetWinsOverTheEdits();
  void OkRoundsToTenths();
  void ReadsNumbersTheCWay();
  void CancelChangesNothing();
  void EditPaperRefitsThePicture();
  void PaperDialogTabOrderAndLimits();
  void SerialSetupShowsTheSettings();
  void SerialDialogTabOrder();
  void SerialSetupLeavesUnknownValuesUnchecked();
  void SerialOkMapsTheButtons();
  void SerialSetupShowsTheDeviceOfThePort();
  void SerialCancelChangesNothing();
  void SerialSetupChoosesADeviceForThePort();
  void AboutShowsNameVersionAndNotice();
  void AboutKeepsResourceTextsWithoutVersionBlock();
  void VersionInfoLooksUpThroughTheTranslation();
  void DialogsClipNoText();
  void FileDialogsSpeakRussian();
};

void DialogsTest::PaperSetupShowsThePaper() {
  Paper paper = kA3;
  P d(nullptr, &paper);
  QVERIFY(d.Radio(P::IdA3Lying)->isChecked());
  // One size is one choice: the preset that matches the paper excludes the other two and the free
  // size.
  for (int id : {P::IdA4Lying, P::IdA4Upright, P::IdFree}) QVERIFY(!d.Radio(id)->isChecked());
  QCOMPARE(d.Edit(P::IdWidth)->text(), "420.0");
  QCOMPARE(d.Edit(P::IdHeight)->text(), "297.0");
  for (int id : {P::IdLeft, P::IdRight, P::IdTop, P::IdBottom}) {
    QCOMPARE(d.Edit(id)->text(), "1.0");
  }
  QCOMPARE(d.windowTitle(), "Размер бумаги");
}

void DialogsTest::PaperSetupShowsAFreeSize() {
  // Four different margins, so that two swapped edits would show; equal ones, as in kA3, would
  // hide it.
  Paper paper(0, 0, 300, 200, 5, 6, 7, 8);
  P d(nullptr, &paper);
  QVERIFY(d.Radio(P::IdFree)->isChecked());
  QCOMPARE(d.Edit(P::IdWidth)->text(), "300.0");
  QCOMPARE(d.Edit(P::IdHeight)->text(), "200.0");
  QCOMPARE(d.Edit(P::IdBottom)->text(), "7.0");
  QCOMPARE(d.Edit(P::IdTop)->text(), "8.0");
  Paper upright(0, 0, 210, 297, 1, 1, 1, 1);
  QVERIFY(P(nullptr, &upright).Radio(P::IdA4Upright)->isChecked());
  Paper lying(0, 0, 297, 210, 1, 1, 1, 1);
  QVERIFY(P(nullptr, &lying).Radio(P::IdA4Lying)->isChecked());
}

void DialogsTest::PaperChecks_data() {
  QTest::addColumn<QStringList>("entries");  // width, height, left, right, top, bottom
  QTest::addColumn<QString>("message");      // empty when accepted
  auto row = [](const char* name, QStringList e, const char* message) {
    QTest::newRow(name) << e << QString(message);
  };
  const char* narrow = "Ширина листа не может быть меньше 1 мм!";
  const char* wide = "Ширина листа не может быть больше 420 мм!";
  const char* low = "Высота листа не может быть меньше 1 мм!";
  const char* high = "Высота листа не может быть больше 297 мм!";
  const char* negative = "Отступы должны быть положительными!";
  const char* tooBig = "Слишком большие отступы, не осталось рабочего поля!";
  // The upper limits are inclusive: exactly 420 x 297 passes, and a tenth more on either side is
  // refused.
  row("420 x 297", {"420", "297", "1", "1", "1", "1"}, "");
  row("420.1 wide", {"420.1", "297", "1", "1", "1", "1"}, wide);
  // The lower limit is exclusive, although the message says "less than 1 mm": 1 is refused and
  // 1.01 passes.
  row("1 wide", {"1", "100", "0", "0", "0", "0"}, narrow);
  // An empty or unreadable entry counts as 0 and so falls to the lower limit; there is no message
  // of its own for it.
  row("empty width", {"", "100", "0", "0", "0", "0"}, narrow);
  row("no number", {"abc", "100", "0", "0", "0", "0"}, narrow);
  row("1.01 high", {"100", "1.01", "0", "0", "0", "0"}, "");
  row("1 high", {"100", "1", "0", "0", "0", "0"}, low);
  row("297.1 high", {"100", "297.1", "0", "0", "0", "0"}, high);
  row("zero margins", {"100", "100", "0", "0", "0", "0"}, "");
  row("negative left", {"100", "100", "-1", "0", "0", "0"}, negative);
  row("negative bottom", {"100", "100", "0", "0", "0", "-0.5"}, negative);
  // 200 + 220 = 420 leaves a working width of 0, which is refused. In the next row 200 + 219.9
  // leaves 0.1 mm, and that is enough.
  row("margins fill the width", {"420", "297", "200", "220", "1", "1"}, tooBig);
  row("margins just fit", {"420", "297", "200", "219.9", "1", "1"}, "");
  row("margins fill the height", {"420", "297", "1", "1", "150", "147"}, tooBig);
  // Both the width and the left margin are wrong here, and only the first check to fail may speak.
  row("size checked before margins", {"500", "297", "-1", "1", "1", "1"}, wide);
  // Comparisons with NaN are false, so a check must refuse what is not above the limit; one that
  // asks whether the value is below it would let NaN through.
  row("nan width", {"nan", "100", "0", "0", "0", "0"}, narrow);
  // Had "nan" been read as 0, this row would pass like "zero margins". The message expected is
  // that no room is left, not that a margin is negative.
  row("nan margin", {"100", "100", "nan", "0", "0", "0"}, tooBig);
}

void DialogsTest::PaperChecks() {
  QFETCH(QStringList, entries);
  QFETCH(QString, message);
  // Must exist before accept() is called, since it collects the texts and captions compared below.
  MessageCapture messages;
  Paper paper = kA3;
  P d(nullptr, &paper);
  // kA3 opens with the A3 preset checked, and the preset would override the width and height typed
  // below.
  d.Radio(P::IdFree)->setChecked(true);
  // Keeps the UTF-8 bytes alive while Entries points into them; the pointers are taken only after
  // the vector has stopped growing.
  std::vector<QByteArray> utf8;
  for (const QString& s : entries) utf8.push_back(s.toUtf8());
  Fill(d, {utf8[0], utf8[1], utf8[2], utf8[3], utf8[4], utf8[5]});
  d.accept();
  if (message.isEmpty()) {
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The numbers are expected as typed, not rounded: a height of 1.01 comes back as 1.01.
    QCOMPARE(paper.Size, Coord(entries[0].toDouble(), entries[1].toDouble()));
    QCOMPARE(paper.MLeft, entries[2].toDouble());
    QCOMPARE(paper.MRight, entries[3].toDouble());
    QCOMPARE(paper.MTop, entries[4].toDouble());
    QCOMPARE(paper.MBottom, entries[5].toDouble());
  } else {
    // Exactly one message for each refusal, whatever else is wrong with the entries.
    QCOMPARE(messages.texts, QStringList{message});
    QCOMPARE(messages.captions, QStringList{"Ошибка"});
    QVERIFY(SamePaper(paper, kA3));
    // A QDialog's result starts out as Rejected, so this shows only that accept() did not get as
    // far as closing the dialog.
    QCOMPARE(d.result(), int(QDialog::Rejected));  // still open, nothing decided
  }
}

void DialogsTest::PresetWinsOverTheEdits() {
  Paper paper = kA3;
  P d(nullptr, &paper);
  // Checked before the edits change, so this also shows that new texts in them do not move the
  // choice to the free size.
  d.Radio(P::IdA4Upright)->setChecked(true);
  d.Edit(P::IdWidth)->setText("100");
  d.Edit(P::IdHeight)->setText("100");
  d.accept();
  QCOMPARE(paper.Size, Coord(210, 297));
  // And the next time the preset shows checked.
  QVERIFY(P(nullptr, &paper).Radio(P::IdA4Upright)->isChecked());
}

void DialogsTest::OkRoundsToTenths() {
  // No preset matches this size, so it comes back through the edits. The origin is not 0 on
  // purpose: OK resets it.
  Paper paper(5, 7, 300.26, 200.04, 12.34, 1.25, 0.05, 2);
  P d(nullptr, &paper);
  QCOMPARE(d.Edit(P::IdLeft)->text(), "12.3");
  QCOMPARE(d.Edit(P::IdRight)->text(), "1.2");  // an exact tie goes to even, as with printf
  // OK without any typing still rewrites the paper from the texts shown, so 300.26 becomes 300.3
  // and 200.04 becomes 200.0.
  d.accept();
  QCOMPARE(paper.Origin, Coord(0, 0));
  QCOMPARE(paper.Size, Coord(300.3, 200.0));
  QCOMPARE(paper.MLeft, 12.3);
  QCOMPARE(paper.MRight, 1.2);
  // 0.05 has no exact binary form and is stored slightly above, so it rounds up to 0.1. 1.25 is
  // exact, and is therefore a true tie.
  QCOMPARE(paper.MBottom, 0.1);
  QCOMPARE(paper.MTop, 2.0);
}

void DialogsTest::ReadsNumbersTheCWay() {
  // The comma ends the number, whatever the locale: 12,5 reads as 12.
  QCOMPARE(ReadNumber("12,5"), 12.0);
  // Leading blanks are skipped and whatever follows the number is ignored.
  QCOMPARE(ReadNumber("  7.25mm"), 7.25);
  QCOMPARE(ReadNumber("x"), 0.0);
  QCOMPARE(ReadNumber("1234567890123456789012"), 1234567890123456789.0);  // first 19 only
  QCOMPARE(FormatTenths(0.05), "0.1");
  // The sign survives when the digits round to zero, as with printf.
  QCOMPARE(FormatTenths(-0.04), "-0.0");
}

void DialogsTest::CancelChangesNothing() {
  Paper paper = kA3;
  P d(nullptr, &paper);
  // These entries would pass every check, so nothing but the Cancel keeps them out of the paper.
  Fill(d, {"100", "100", "5", "5", "5", "5"});
  d.Radio(P::IdFree)->setChecked(true);
  d.reject();
  QVERIFY(SamePaper(paper, kA3));
}

void DialogsTest::EditPaperRefitsThePicture() {
  PlotWindow window;
  window.resize(600, 400);
  window.FitSheet(600, 400);
  window.SetDrawing(std::make_unique<ScriptDrawing>(std::vector{MoveOp(1, 1), LineOp(9, 9)}));
  // EditPaper does not return until its dialog closes, so the answer has to be queued before the
  // call; the timer then fires inside the dialog's own event loop. The lambda captures by value
  // because choose has returned by then.
  auto choose = [](int radio, bool ok) {
    QTimer::singleShot(0, [=] {
      auto* d = qobject_cast<P*>(QApplication::activeModalWidget());
      QVERIFY(d);
      d->Radio(radio)->setChecked(true);
      ok ? d->accept() : d->reject();
    });
  };
  choose(P::IdA4Upright, false);
  window.EditPaper();
  // The width fits a 420 x 297 sheet drawn 390 high: 390 * 420 / 297 = 551.5, cut to 551. Cancel
  // leaves it so.
  QCOMPARE(window.previewWidth, 551);
  choose(P::IdA4Upright, true);
  window.EditPaper();
  QCOMPARE(window.paper.Size, Coord(210, 297));
  // The upright sheet at the same height: 390 * 210 / 297 = 275.8, cut to 275.
  QCOMPARE(window.previewWidth, 275);
  QCOMPARE(window.previewHeight, 390);
}

void DialogsTest::PaperDialogTabOrderAndLimits() {
  Paper paper = kA3;
  P d(nullptr, &paper);
  for (int id : {P::IdWidth, P::IdHeight, P::IdLeft, P::IdRight, P::IdTop, P::IdBottom}) {
    // Five characters are enough for the longest size shown, such as 420.0.
    QCOMPARE(d.Edit(id)->maxLength(), 5);
    QVERIFY(d.Edit(id)->isEnabled());
  }
  // From OK onwards, skipping the radio buttons other than the first.
  auto* ok = d.findChildren<QPushButton*>()[0];
  QCOMPARE(ok->text(), "&OK");
  QVERIFY(ok->isDefault());
  QStringList order;
  QWidget* w = ok;
  // Twelve stops are 2 buttons, 4 radio buttons and 6 edits. The chain lists every radio button,
  // though the Tab key itself stops at just one of a group.
  for (int i = 0; i < 100 && order.size() < 12; ++i, w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus) {
      order << (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                  : w->objectName());
    }
  }
  QCOMPARE(order.mid(0, 2), (QStringList{"&OK", "Отмена"}));
  // The fourth radio button, for the free size, has no text of its own.
  QCOMPARE(order.mid(2, 4), (QStringList{"  297 x 210", "  210 x 297", "  420 x 297", ""}));
  QCOMPARE(order.mid(6), (QStringList{"23001", "23002", "23008", "23009", "23010", "23011"}));
}

void DialogsTest::SerialSetupShowsTheSettings() {
  // Port counts from 0, so 1 is COM2 and 3 is COM4.
  SerialParams s(1, 9600, 7, SerialParams::Even, 1, 0);
  S d(nullptr, &s);
  QCOMPARE(d.windowTitle(), "Параметры связи");
  for (int id : {S::IdCom2, S::IdBaud9600, S::IdEven7, S::IdStop1}) {
    QVERIFY(d.Button(id)->isChecked());
  }
  for (int id : {S::IdCom1, S::IdCom3, S::IdCom4, S::IdBaud4800, S::IdBaud2400, S::IdBaud1200,
                 S::IdNone8, S::IdOdd7, S::IdStop2, S::IdCheckSum}) {
    QVERIFY(!d.Button(id)->isChecked());
  }
  QVERIFY(!d.Button(S::IdCheckSum)->isEnabled());
  // Eight data bits with odd parity have no button of their own; the parity decides, and the 7-bit
  // odd one shows checked.
  SerialParams other(3, 1200, 8, SerialParams::Odd, 2, 1);
  S e(nullptr, &other);
  for (int id : {S::IdCom4, S::IdBaud1200, S::IdOdd7, S::IdStop2, S::IdCheckSum}) {
    QVERIFY(e.Button(id)->isChecked());
  }
}

void DialogsTest::SerialDialogTabOrder() {
  SerialParams s(1, 9600, 7, SerialParams::Even, 1, 0);
  S d(nullptr, &s);
  auto* ok = d.findChildren<QPushButton*>()[0];
  QVERIFY(ok->isDefault());
  // 15 different stops, then the ring starts over with OK and COM1. The checksum box is missing
  // because it is disabled.
  QCOMPARE(TabOrder(ok, 17), (QStringList{"OK", "COM1", "COM2", "COM3", "COM4", "9600", "4800",
                                          "2400", "1200", "8 бит, нет контроля",
                                          "7 бит, контроль чётности", "7 бит, контроль нечётности",
                                          "Отмена", "1 стоп-бит", "2 стоп-бита", "OK", "COM1"}));
}

void DialogsTest::SerialSetupLeavesUnknownValuesUnchecked() {
  // Port 5 would be COM6, and 19200 is not among the rates offered, so neither group has a button
  // to check.
  SerialParams s(5, 19200, 8, SerialParams::None, 1, 0);
  S d(nullptr, &s);
  for (int id : {S::IdCom1, S::IdCom2, S::IdCom3, S::IdCom4, S::IdBaud9600, S::IdBaud4800,
                 S::IdBaud2400, S::IdBaud1200}) {
    QVERIFY(!d.Button(id)->isChecked());
  }
  // OK with those groups unchecked keeps their values.
  d.Button(S::IdStop2)->setChecked(true);
  d.accept();
  QCOMPARE(s.Port, 5);
  QCOMPARE(s.BaudRate, 19200);
  QCOMPARE(s.StopBits, 2);
}

void DialogsTest::SerialOkMapsTheButtons() {
  SerialParams s(1, 9600, 7, SerialParams::Even, 1, 0);
  {
    S d(nullptr, &s);
    // Only the format group is touched; port, rate and stop bits must come through OK as they
    // were.
    d.Button(S::IdNone8)->click();
    d.accept();
    QVERIFY(!d.Button(S::IdEven7)->isChecked());  // one choice per group
  }
  QCOMPARE(QString(static_cast<const char*>(s)), "COM2:9600,8,n,1");
  {
    // A new dialog on the same settings starts from what the first one wrote.
    S d(nullptr, &s);
    d.Button(S::IdCom4)->click();
    d.Button(S::IdBaud2400)->click();
    d.Button(S::IdOdd7)->click();
    d.Button(S::IdStop2)->click();
    d.accept();
  }
  QCOMPARE(QString(static_cast<const char*>(s)), "COM4:2400,7,o,2");
  QCOMPARE(s.CkSum, 0);
  // Any value but 0 shows as checked, yet a check box can only give back 0 or 1.
  s.CkSum = 5;
  S(nullptr, &s).accept();
  QCOMPARE(s.CkSum, 1);  // the box was shown checked and reads back as 1
}

void DialogsTest::SerialCancelChangesNothing() {
  SerialParams s(1, 9600, 7, SerialParams::Even, 1, 0);
  S d(nullptr, &s);
  d.Button(S::IdCom1)->click();
  d.Button(S::IdBaud1200)->click();
  d.reject();
  QCOMPARE(QString(static_cast<const char*>(s)), "COM2:9600,7,e,1");
}

void DialogsTest::AboutShowsNameVersionAndNotice() {
  PlotterAppAboutDlg about(nullptr);
  QCOMPARE(about.windowTitle(), "О программе...");
  QCOMPARE(about.Text(PlotterAppAboutDlg::IdVersion)->text(), "plotdesk Version 1.0");
  QVERIFY(about.Text(PlotterAppAboutDlg::IdLegal)->text().startsWith("Copyright"));
  // The program's block has no SpecialBuild, so its line stays empty.
  QCOMPARE(about.Text(PlotterAppAboutDlg::IdSpecial)->text(), "");
  // The README the package installs, beside the program's bin directory.
  const QString readme = about.Text(PlotterAppAboutDlg::IdReadme)->text();
  // cleanPath resolves the "..", so a program in /usr/bin looks for its README under
  // /usr/share/doc.
  QVERIFY2(readme.endsWith(QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                           "/../share/doc/cm6470/README.md")),
           qPrintable(readme));
}

void DialogsTest::AboutKeepsResourceTextsWithoutVersionBlock() {
  QTemporaryDir dir;
  const QString noTranslation = dir.filePath("a"), noVersion = dir.filePath("b");
  QFile a(noTranslation), b(noVersion);
  QVERIFY(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
  // The strings are filed under a translation that this file never names, so they cannot be found.
  a.write("\\StringFileInfo\\040904e4\\ProductName=x\n");
  b.write(
      "\\VarFileInfo\\Translation=0409 04E4\n"
      "\\StringFileInfo\\040904e4\\ProductName=x\n"
      "\\StringFileInfo\\040904e4\\LegalCopyright=(c) us\n"
      "\\StringFileInfo\\040904e4\\SpecialBuild=test build\n");
  // Closing writes out what QFile has buffered; before that the dialogs might read empty files.
  a.close();
  b.close();
  // A file without a translation and one that does not exist must look the same to the user.
  for (const QString& module : {noTranslation, dir.filePath("missing")}) {
    PlotterAppAboutDlg about(nullptr, module);
    QCOMPARE(about.Text(PlotterAppAboutDlg::IdVersion)->text(), "Version");
    QCOMPARE(about.Text(PlotterAppAboutDlg::IdLegal)->text(), "");
  }
  // Each line of the box is filled by itself: the version needs both name and number and stays as
  // it was, while the other two are found.
  PlotterAppAboutDlg about(nullptr, noVersion);
  QCOMPARE(about.Text(PlotterAppAboutDlg::IdVersion)->text(), "Version");  // no ProductVersion
  QCOMPARE(about.Text(PlotterAppAboutDlg::IdLegal)->text(), "(c) us");
  QCOMPARE(about.Text(PlotterAppAboutDlg::IdSpecial)->text(), "test build");
}

void DialogsTest::VersionInfoLooksUpThroughTheTranslation() {
  const VersionInfo info;
  QVERIFY(info.HasBlock());
  // The language is the high half and the code page the low half: 0409 04E4 becomes 0x040904E4,
  // the key under which the strings are filed.
  QCOMPARE(info.Translation(), 0x040904E4u);
  QString value;
  QVERIFY(info.Query("FileDescription", &value));
  QCOMPARE(value, "CM-6470 plotter driver");
  QVERIFY(info.Query("FileVersion", &value));
  QCOMPARE(value, "1.0");
  QVERIFY(!info.Query("SpecialBuild", &value));
  // Another translation finds none of these strings.
  QTemporaryDir dir;
  QFile f(dir.filePath("v"));
  QVERIFY(f.open(QIODevice::WriteOnly));
  // The translation leads to 041904e3, but the name is filed under 040904e4, and there is no
  // falling back to another language.
  f.write("\\VarFileInfo\\Translation=0419 04E3\n\\StringFileInfo\\040904e4\\ProductName=x\n");
  f.close();
  const VersionInfo russian(dir.filePath("v"));
  QCOMPARE(russian.Translation(), 0x041904E3u);
  QVERIFY(!russian.Query("ProductName", &value));
}

void DialogsTest::DialogsClipNoText() {
  Paper paper = kA3;
  SerialParams s(1, 9600, 7, SerialParams::Even, 1, 0);
  P paperDialog(nullptr, &paper);
  S serialDialog(nullptr, &s);
  PlotterAppAboutDlg about(nullptr);
  // The list's type is spelled out because three pointers to different classes give the compiler
  // no common type to deduce.
  for (QDialog* d : std::initializer_list<QDialog*>{&paperDialog, &serialDialog, &about}) {
    ExpectNothingClipped(*d);
  }
  // The arrangement keeps its proportions: the paper dialog is 193 x 192 units.
  const double ratio = double(paperDialog.width()) / paperDialog.height();
  // 193 / 192 is about 1, but units across and down follow the font's width and height separately,
  // so the bounds are wide.
  QVERIFY(ratio > 0.6 && ratio < 1.6);
}

void DialogsTest::SerialSetupShowsTheDeviceOfThePort() {
  // Has to outlive the dialog's checks: the slave device goes away once its master side is closed.
  TestPty pty;
  QVERIFY(pty.Ok());
  setenv("CM6470_COM3", pty.Slave().c_str(), 1);
  // The variable's number is that of the COM name, one more than Port: it applies to Port 1.
  setenv("CM6470_COM2", "/nonexistent/plotter", 1);
  SerialParams s(1, 9600, 7, SerialParams::Even, 1, 0);
  S d(nullptr, &s);
  QCOMPARE(d.DeviceShown(), "COM2: /nonexistent/plotter (CM6470_COM2), нет такого устройства");
  // The device line follows the button at once, without waiting for OK.
  d.Button(S::IdCom3)->click();
  QCOMPARE(d.DeviceShown(),
           QString::fromStdString("COM3: " + pty.Slave() + " (CM6470_COM3), можно открыть"));
  // The variables belong to the whole process, and dialogs in later tests would otherwise show
  // these devices.
  unsetenv("CM6470_COM3");
  unsetenv("CM6470_COM2");
  ExpectNothingClipped(d);
}

// The device list offers what the system has (here a pseudo-terminal that only a
// variable names), keeps one chosen before that is gone, and the choice stands
// for the port unless the port's variable names another.
void DialogsTest::SerialSetupChoosesADeviceForThePort() {
  TestPty pty;
  QVERIFY(pty.Ok());
  const QString slave = QString::fromStdString(pty.Slave());
  // No button stands for COM5, so this variable does nothing but make the pseudo-terminal known to
  // the list.
  setenv("CM6470_COM5", pty.Slave().c_str(), 1);
  SerialParams s(1, 9600, 7, SerialParams::Even, 1, 0);
  QString device = "/dev/ttyUSB9-gone";
  {
    S d(nullptr, &s, &device);
    QComboBox* list = d.Devices();
    QCOMPARE(list->currentData().toString(), device);
    QCOMPARE(list->currentText(), device + " (нет сейчас)");
    // The first entry carries an empty name, which means that no device is chosen.
    QCOMPARE(list->itemData(0).toString(), "");
    const int at = list->findData(slave);
    // findData gives -1 when nothing matches, and 0 is the empty entry, so a real device must come
    // after both.
    QVERIFY(at > 0);
    list->setCurrentIndex(at);
    QCOMPARE(d.DeviceShown(), "COM2: " + slave + ", можно открыть");
    setenv("CM6470_COM2", "/nonexistent/plotter", 1);
    // COM2 is already checked and clicking it again would change nothing. Going by way of COM1
    // makes the dialog work out the device line anew, now with the variable set.
    d.Button(S::IdCom1)->click();
    d.Button(S::IdCom2)->click();
    QCOMPARE(d.DeviceShown(), "COM2: /nonexistent/plotter (CM6470_COM2), нет такого устройства");
    unsetenv("CM6470_COM2");
    ExpectNothingClipped(d);
    d.accept();
  }
  unsetenv("CM6470_COM5");
  // The choice from the list is handed back, not the device of the variable that overrode it for a
  // while.
  QCOMPARE(device, slave);
  S again(nullptr, &s, &device);
  // Choosing the empty entry and pressing OK clears the stored name instead of keeping the old
  // one.
  again.Devices()->setCurrentIndex(0);
  again.accept();
  QCOMPARE(device, "");
}

// Qt's own texts, in the file dialogs, are Russian as the program's are; gone
// again with the translation, and English with the English catalogue.
void DialogsTest::FileDialogsSpeakRussian() {
  // Builds a new dialog for each call, so that its texts are made under whatever translation is
  // installed at that moment.
  auto buttons = [] {
    QFileDialog dialog;
    // A native dialog belongs to the desktop and would have no Qt buttons to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (auto* b : dialog.findChildren<QPushButton*>()) texts << b->text();
    return texts;
  };
  {
    // The translation lasts as long as this object; the block's end takes it away again before the
    // next check.
    QtTranslation russian;
    QVERIFY(russian.Installed());
    QVERIFY2(buttons().contains("Отмена"), qPrintable(buttons().join(", ")));
  }
  QVERIFY2(buttons().contains("Cancel"), qPrintable(buttons().join(", ")));
  {
    QtTranslation english("en");
    // Qt's texts are English in its source, so the buttons read "Cancel" even though no catalogue
    // was installed.
    QVERIFY(!english.Installed());
    QVERIFY2(buttons().contains("Cancel"), qPrintable(buttons().join(", ")));
  }
}

// Makes the QApplication that the widgets need before any test runs. The moc output is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
