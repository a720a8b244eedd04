// plotdesk in English: the window, its dialogs and Qt's own, with the English
// catalogue chosen as under LANG=en_US.UTF-8.
#include <QAbstractButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

#include "platform/l10n.h"
#include "plotdesk/aboutdialog.h"
#include "plotdesk/commands.h"
#include "plotdesk/papersetupdialog.h"
#include "plotdesk/placementdialog.h"
#include "plotdesk/plotterapp.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/qttranslation.h"
#include "plotdesk/serialsetupdialog.h"
#include "plotdesk/testsupport.h"

namespace {

// The range is the Unicode Cyrillic block. The pattern is not anchored, so one Russian letter
// inside an otherwise English text is enough to match.
const QRegularExpression kCyrillic("[\\x{0400}-\\x{04FF}]");

// Every text a widget and its children show: titles, labels, buttons, boxes.
QStringList Texts(const QWidget* w) {
  // findChildren() below returns descendants at every depth but not w itself, so the widget's own
  // title and hints are taken here.
  QStringList texts = {w->windowTitle(), w->toolTip(), w->statusTip()};
  for (const auto* l : w->findChildren<QLabel*>()) texts << l->text();
  for (const auto* b : w->findChildren<QAbstractButton*>()) texts << b->text();
  for (const auto* g : w->findChildren<QGroupBox*>()) texts << g->title();
  return texts;
}

// Every action's text and hints, in the menus and out of them.
QStringList ActionTexts(const QWidget* w) {
  QStringList texts;
  // This follows QObject ownership, not menu membership: an action is found when w or one of its
  // descendants is its parent.
  for (const QAction* a : w->findChildren<QAction*>())
    texts << a->text() << a->statusTip() << a->toolTip();
  return texts;
}

// Answers the offending texts rather than a yes or no; the tests compare the result with an empty
// list.
QStringList Russian(const QStringList& texts) { return texts.filter(kCyrillic); }

}  // namespace

// The language is chosen once for the whole process in initTestCase(), which QtTest runs before
// the other slots. If its check fails, QtTest runs none of them.
class EnglishTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void MenusAndHintsAreEnglish();
  void DialogsAreEnglish();
  void MessagesAreEnglish();
  void QtsDialogsStayEnglish();

 private:
  // Only lends its path to the name of a drawing that does not exist; nothing is written into it.
  QTemporaryDir dir;
};

void EnglishTest::initTestCase() {
  // gettext consults LANGUAGE, LC_ALL and LC_MESSAGES before LANG, so values inherited from the
  // caller's environment have to be overwritten or they would outrank the LANG set below.
  setenv("LANGUAGE", "", 1);
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "", 1);
  setenv("LANG", "en_US.UTF-8", 1);
  // The environment must be in place before this call.
  UseUserLanguage();
  QCOMPARE(ChosenCatalogue(), "en");
}

void EnglishTest::MenusAndHintsAreEnglish() {
  PlotterApp app;
  app.InitMainWindow();
  QCOMPARE(app.Frame()->windowTitle(), "CM-6470 plotter driver");
  const QList<QAction*> popups = app.Frame()->menuBar()->actions();
  QCOMPARE(popups[0]->text(), "&File");
  QCOMPARE(popups[0]->statusTip(), "File operations");
  QCOMPARE(popups[1]->text(), "Settings");
  QCOMPARE(app.Frame()->Action(CmOpen)->text(), "Open");
  QCOMPARE(app.Frame()->Action(CmOpen)->statusTip(), "Read a new drawing");
  // The tab separates the action's name from the shortcut, which Qt shows in a menu's right-hand
  // column.
  QCOMPARE(app.Frame()->Action(CmExit)->text(), "Exit\tAlt+F4");
  QCOMPARE(StringTable(CmPlot), "Plot the drawing on the plotter");
  // The comparisons above pin a few exact texts; these two scans catch a text left in Russian
  // anywhere else in the window.
  QCOMPARE(Russian(ActionTexts(app.Frame())), QStringList());
  QCOMPARE(Russian(Texts(app.Frame())), QStringList());
}

void EnglishTest::DialogsAreEnglish() {
  Paper paper(0, 0, 420, 297, 1, 1, 1, 1);
  PaperSetupDialog paperDialog(nullptr, &paper);
  QCOMPARE(paperDialog.windowTitle(), "Paper size");
  QCOMPARE(Russian(Texts(&paperDialog)), QStringList());

  // The dialog takes pointers to these locals, so they are declared before it and outlive it. The
  // dialogs here are built but never executed: only texts present after construction are checked.
  Placement placement = Placement::Centre;
  bool optimise = false, extended = false;
  MotionParams motion;
  double tolerance = 0;
  PlacementDialog placementDialog(nullptr, &placement, &optimise, &extended, &motion, &tolerance);
  QCOMPARE(placementDialog.windowTitle(), "Drawing placement");
  QCOMPARE(Russian(Texts(&placementDialog)), QStringList());

  SerialParams serial(1, 9600, 7, SerialParams::Even, 1, 0);
  QString device;
  SerialSetupDialog serialDialog(nullptr, &serial, &device);
  QCOMPARE(serialDialog.windowTitle(), "Line settings");
  QCOMPARE(Russian(Texts(&serialDialog)), QStringList());

  PlotterAppAboutDlg about(nullptr);
  QCOMPARE(about.windowTitle(), "About...");
  QCOMPARE(Russian(Texts(&about)), QStringList());
}

void EnglishTest::MessagesAreEnglish() {
  PlotterApp app;
  app.InitMainWindow();
  // Has to exist before the file is asked for, so that the error is collected in its lists.
  MessageCapture messages;
  const QString missing = dir.filePath("missing.plt");
  app.ShowFile(&missing);
  // A missing file has to give false here, and the captured messages are looked at only
  // afterwards.
  QVERIFY(!app.Client()->Settle());
  QCOMPARE(messages.captions, QStringList{"Error"});
  QCOMPARE(messages.texts.size(), 1);
  // Only the beginning is compared; what follows the line break is left open. On failure the whole
  // message is printed.
  QVERIFY2(messages.texts[0].startsWith("Cannot open the drawing " + missing + ":\n"),
           qPrintable(messages.texts[0]));
}

// Qt's texts are English already: no Russian translation comes with English.
void EnglishTest::QtsDialogsStayEnglish() {
  QtTranslation qtTexts;
  QVERIFY(!qtTexts.Installed());
  QFileDialog dialog;
  // Qt builds its own widgets only for the non-native dialog; a native one would leave no push
  // buttons to find.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QStringList buttons;
  for (auto* b : dialog.findChildren<QPushButton*>()) buttons << b->text();
  QVERIFY2(buttons.contains("Cancel"), qPrintable(buttons.join(", ")));
}

// QTEST_MAIN creates the QApplication before any slot runs, so the language is chosen after Qt has
// set the process's locale.
QTEST_MAIN(EnglishTest)
#include "english_test.moc"
