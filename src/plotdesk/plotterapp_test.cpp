// The main window: its menu, toolbar and hints, the commands' enabling, captions,
// loading by the Open dialog, by dropping and from the command line.
#include "plotdesk/plotterapp.h"

#include <sys/stat.h>

#include <QLabel>
#include <QFileDialog>
#include <QMenuBar>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "plotdesk/commands.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/testsupport.h"
#include "plotting/drawingsvg.h"

namespace {

// Commands that need a loaded drawing. The tests also use the toolbar button of each without a
// null check, so only commands that have one belong here.
const int kFileCommands[] = {CmSaveAs, CmPlot, CmClose};
// CmAbout and CmExit have no toolbar button, so this list is checked through the actions alone.
const int kAlwaysCommands[] = {CmOpen, CmSetupPlotter, CmPaper, CmAbout, CmExit};

// Returns the full path, or an empty text if the file could not be opened or was written short.
// The file is closed when f goes out of scope, before a caller hands the name on.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  QFile f(dir.filePath(name));
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return QString();
  return f.fileName();
}

// Replaces the Open dialog while it lives.
class OpenDialogAnswer {
 public:
  // Installs a function that counts its calls and gives the same answer each time, and keeps the
  // one it replaced. The lambda holds this, so the object must stay where it was made.
  explicit OpenDialogAnswer(std::optional<QString> answer)
      : previous(ui::SetOpenFileDialog([answer, this](QWidget*) {
          ++runs;
          return answer;
        })) {}
  // Puts the former dialog back even when a failed check leaves the test early.
  ~OpenDialogAnswer() { ui::SetOpenFileDialog(previous); }
  // Stands before previous, so it is already zero when the function that counts in it is
  // installed.
  int runs = 0;

 private:
  ui::OpenFileFn previous;
};

// A drag that enters the window and drops there.
void DropOn(QWidget* w, QMimeData& data) {
  // Both events are sent straight to the widget, so no window has to be shown and no real pointer
  // moves.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  // A failure here returns from this helper only: the drop is not sent, but the calling test goes
  // on.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
}

}  // namespace

class PlotterAppTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void StartsWithNoDrawing();
  void LoadsAndClosesADrawing();
  void Captions_data();
  void Captions();
  void CommandLineNamesOneFile();
  void CancelledOpenKeepsTheDrawing();
  void OpenLoadsTheChosenFile();
  void DropLoadsTheFirstFile();
  void ReportsAFileThatCannotBeOpened();
  void MenuTextsAndHints();
  void ToolBarButtonsAndGaps();
  void StatusBarShowsHints();
  void ArrowsReachEveryPopup();
  void SaveAsProposesAName();
  void HpglPensShowTheirColours();
  void Reads647Files();
  void DesktopFileTakesEveryTypeOfADrawing();
  void SettingsAndRecentFilesSurviveARestart();
  void OpenDialogFirstShowsEveryDrawing();
  void KeysReachTheCommands();
  void StatusBarShowsTheDrawingsSize();
  void TellsOfASettingsFileNotRead();
  void OpensAnSvgDrawingByEachWay();

 private:
  // Made anew for each test by init().
  std::unique_ptr<PlotterApp> app;
  // One folder for the whole run. A name used by two tests, such as a.plt, is simply overwritten,
  // since opening for writing truncates the file.
  QTemporaryDir dir;
};

// Qt Test runs this before each test function, so none sees the drawing or settings of another.
// With no settings file given, nothing is carried over from an earlier run either.
void PlotterAppTest::init() {
  app = std::make_unique<PlotterApp>();
  app->InitMainWindow();
}

// The window goes before the next init() builds its own.
void PlotterAppTest::cleanup() { app.reset(); }

void PlotterAppTest::StartsWithNoDrawing() {
  QCOMPARE(app->Frame()->windowTitle(), "Драйвер плоттера СМ-6470");
  // Settle waits for the reading and tells whether a drawing came of it; here there is nothing to
  // read.
  QVERIFY(!app->Client()->Settle());
  QVERIFY(!app->Client()->CurrentDrawing());
  for (int c : kFileCommands) {
    QVERIFY(!app->Frame()->Action(c)->isEnabled());
    QVERIFY(!app->Frame()->ToolButton(c)->isEnabled());
  }
  for (int c : kAlwaysCommands) QVERIFY(app->Frame()->Action(c)->isEnabled());
  // The commands enabled from the start that also have a toolbar button.
  for (int c : {CmOpen, CmSetupPlotter, CmPaper}) {
    QVERIFY(app->Frame()->ToolButton(c)->isEnabled());
  }
  QVERIFY(!app->Frame()->isMaximized());
  // The settings start from the defaults.
  QCOMPARE(QString(static_cast<const char*>(app->Client()->serial)), "COM2:9600,7,e,1");
  QCOMPARE(app->Client()->paper.Size, Coord(420, 297));
}

void PlotterAppTest::LoadsAndClosesADrawing() {
  // A single pen-down stroke of 400 plotter units, which is 10 mm.
  const QString name = WriteFile(dir, "a.plt", "IN;PU0,0;PD400,0;");
  app->ShowFile(&name);
  QVERIFY(app->Client()->Settle());  // read on the worker
  // The cast tells which of the readers took the file, not just that some drawing is there.
  QVERIFY(dynamic_cast<DrawingHPGL*>(app->Client()->CurrentDrawing()));
  QCOMPARE(app->Frame()->windowTitle(), PlotterApp::Caption(name));
  for (int c : kFileCommands) {
    QVERIFY(app->Frame()->Action(c)->isEnabled());
    QVERIFY(app->Frame()->ToolButton(c)->isEnabled());
  }
  // Settings survive a close.
  app->Client()->serial.BaudRate = 1200;
  app->Execute(CmClose);
  // Closing hands the client an empty name, after which there is no drawing to wait for.
  QVERIFY(!app->Client()->Settle());
  QVERIFY(!app->Client()->CurrentDrawing());
  QCOMPARE(app->FileName(), "");
  QCOMPARE(app->Frame()->windowTitle(), "Драйвер плоттера СМ-6470");
  for (int c : kFileCommands) {
    QVERIFY(!app->Frame()->Action(c)->isEnabled());
    QVERIFY(!app->Frame()->ToolButton(c)->isEnabled());
  }
  QCOMPARE(app->Client()->serial.BaudRate, 1200);
}

void PlotterAppTest::Captions_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  // 9 characters of folder, 27 of name and 4 of extension make exactly 40, the longest name shown
  // whole. The next one has 41 and is the shortest to be cut.
  const QString forty = "C:\\PLOTS\\" + QString(27, 'x') + ".PLT";
  const QString fortyOne = "C:\\PLOTS\\" + QString(28, 'x') + ".PLT";
  QTest::newRow("none") << ""
                        << "Драйвер плоттера СМ-6470";
  QTest::newRow("short") << "C:\\PLOTS\\A.PLT"
                         << "Драйвер плоттера (C:\\PLOTS\\A.PLT)";
  QTest::newRow("40") << forty << "Драйвер плоттера (" + forty + ")";
  QTest::newRow("41") << fortyOne << "Драйвер плоттера (..." + fortyOne.right(37) + ")";
  // 6 + 31 + 4 = 41 characters, of which the last 37 stay, so "/hom" is dropped. Cutting by bytes
  // would give another result, as these letters take two each in UTF-8.
  QTest::newRow("41 cyrillic") << "/home/" + QString(31, QChar(0x0447)) + ".plt"
                               << "Драйвер плоттера (...e/" + QString(31, QChar(0x0447)) + ".plt)";
  // The mark is doubled, which makes Qt show it as plain text in the window title.
  QTest::newRow("placeholder") << "/a[*].plt"
                               << "Драйвер плоттера (/a[*][*].plt)";
}

void PlotterAppTest::Captions() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QCOMPARE(PlotterApp::Caption(name), caption);
  // 18 characters stand before the name, up to and including the bracket, then 40 of shortened
  // name and the closing bracket: 59 for every long name.
  QVERIFY(name.size() <= 40 || PlotterApp::Caption(name).size() == 18 + 40 + 1);
}

void PlotterAppTest::CommandLineNamesOneFile() {
  // The list begins with the program's own name, so this is a command line without arguments.
  QCOMPARE(CommandLineFile({"plotdesk"}), "");
  QCOMPARE(CommandLineFile({"plotdesk", "a.plt"}), "a.plt");
  QCOMPARE(CommandLineFile({"plotdesk", "a.plt", "b.plt"}), "");
  const QString name = WriteFile(dir, "c.plt", "IN;");
  // A second application beside the one from init(), because the file name has to be given on
  // construction.
  PlotterApp started(CommandLineFile({"plotdesk", name}));
  started.InitMainWindow();
  QVERIFY(started.Client()->Settle());
  QCOMPARE(started.FileName(), name);
  QVERIFY(started.Client()->CurrentDrawing());
  // Shows that the end of the reading reached UpdateCommands, since this command is off while a
  // drawing is being read.
  QVERIFY(started.Frame()->Action(CmPlot)->isEnabled());
}

void PlotterAppTest::CancelledOpenKeepsTheDrawing() {
  const QString name = WriteFile(dir, "a.plt", "IN;");
  app->ShowFile(&name);
  QVERIFY(app->Client()->Settle());
  // Kept as a pointer, to show below that the same object is still there and not an equal one read
  // again.
  Drawing* loaded = app->Client()->CurrentDrawing();
  OpenDialogAnswer cancel(std::nullopt);
  app->Execute(CmOpen);
  // Proves that the dialog was asked; without this, a command that did nothing would pass the
  // checks that follow.
  QCOMPARE(cancel.runs, 1);
  QCOMPARE(app->Client()->CurrentDrawing(), loaded);
  QCOMPARE(app->FileName(), name);
  QCOMPARE(app->Frame()->windowTitle(), PlotterApp::Caption(name));
  QVERIFY(app->Frame()->Action(CmClose)->isEnabled());
}

void PlotterAppTest::OpenLoadsTheChosenFile() {
  const QString name = WriteFile(dir, "b.647", "PS;SO;PK;");
  OpenDialogAnswer choose(name);
  // Triggers the action instead of calling Execute, so that the connection made in AddCommand is
  // tested too.
  app->Frame()->Action(CmOpen)->trigger();
  QVERIFY(app->Client()->Settle());
  QVERIFY(dynamic_cast<Drawing6470*>(app->Client()->CurrentDrawing()));
  QCOMPARE(app->FileName(), name);
}

void PlotterAppTest::DropLoadsTheFirstFile() {
  // The files differ in format as well as in name, so the type of the drawing shows which of them
  // was read.
  const QString first = WriteFile(dir, "1.plt", "IN;"), second = WriteFile(dir, "2.647", "PS;");
  const QString third = WriteFile(dir, "3.plt", "IN;");
  QMimeData data;
  data.setUrls(
      {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(third)});
  DropOn(app->Frame(), data);
  QVERIFY(app->Client()->Settle());
  QCOMPARE(app->FileName(), first);
  QVERIFY(dynamic_cast<DrawingHPGL*>(app->Client()->CurrentDrawing()));
  // A drop onto a loaded drawing replaces it.
  data.setUrls({QUrl::fromLocalFile(second)});
  // Goes to a window that already holds a drawing, without closing it first.
  DropOn(app->Frame(), data);
  QVERIFY(app->Client()->Settle());
  QCOMPARE(app->FileName(), second);
  QVERIFY(dynamic_cast<Drawing6470*>(app->Client()->CurrentDrawing()));
}

void PlotterAppTest::ReportsAFileThatCannotBeOpened() {
  // Loaded first, so that the failures below are seen to close a file that was open.
  const QString loaded = WriteFile(dir, "a.plt", "IN;");
  app->ShowFile(&loaded);
  MessageCapture messages;
  // Two ways to fail: a name that does not exist, and a folder, which gives a different error.
  for (const QString& name : {dir.filePath("missing.plt"), dir.path()}) {
    app->ShowFile(&name);
    QVERIFY(!app->Client()->Settle());  // the message comes once the worker has tried
    // Taken out of the list, so that the second round finds only its own message.
    QCOMPARE(messages.captions.takeFirst(), "Ошибка");
    const QString text = messages.texts.takeFirst();
    QVERIFY2(text.contains(name), qPrintable(text));
    // ENOENT for the missing file, EISDIR for the folder, in the system's own wording, as
    // DrawingRead builds it from strerror.
    QVERIFY2(text.contains(
                 QString::fromLocal8Bit(std::strerror(name.endsWith(".plt") ? ENOENT : EISDIR))),
             qPrintable(text));
    QVERIFY(!app->Client()->Settle());  // the file closed after the message
    QVERIFY(!app->Client()->CurrentDrawing());
    QCOMPARE(app->FileName(), "");
    QCOMPARE(app->Frame()->windowTitle(), "Драйвер плоттера СМ-6470");
    QVERIFY(!app->Frame()->Action(CmPlot)->isEnabled());
  }
  // A read that fails is no end of the drawing.
  const QString mem = "/proc/self/mem";
  // On Linux this file can be opened, but reading from its start fails with EIO, as nothing is
  // mapped at address 0. It thus takes the path of a failed read, not that of a failed open.
  app->ShowFile(&mem);
  QVERIFY(!app->Client()->Settle());
  // Comparing the whole list also shows that exactly one message came.
  QCOMPARE(messages.texts, QStringList{"Ошибка чтения файла `/proc/self/mem': " +
                                       QString::fromLocal8Bit(std::strerror(EIO))});
  QCOMPARE(app->FileName(), "");
}

void PlotterAppTest::MenuTextsAndHints() {
  QMenuBar* bar = app->Frame()->menuBar();
  const QList<QAction*> popups = bar->actions();
  // The help popup is not among them, as it stands in a menu bar of its own.
  QCOMPARE(popups.size(), 3);
  QCOMPARE(popups[0]->text(), "Ф&айл");
  QCOMPARE(popups[0]->statusTip(), "Файловые операции");
  QCOMPARE(popups[1]->text(), "Настройки");
  QCOMPARE(popups[1]->statusTip(), "Настройки режимов");
  QCOMPARE(popups[2]->text(), "Вид");
  QCOMPARE(popups[2]->statusTip(), "Масштаб и вид листа");
  QStringList items;
  // The recent files are hidden while there are none.
  for (QAction* a : popups[0]->menu()->actions()) {
    // Skipping what is hidden leaves out the recent slots and the separator that belongs to them.
    if (a->isVisible()) items << (a->isSeparator() ? "-" : a->text());
  }
  QCOMPARE(items, (QStringList{"Открыть", "Закрыть", "Сохранить как...", "-", "Настроить плоттер",
                               "Начертить", "Продолжить черчение", "Оценка...", "-",
                               "Выход\tAlt+F4"}));
  // Nothing to go on with before a plot has ended early.
  QVERIFY(!app->Frame()->Action(CmResume)->isEnabled());
  // The primary key agrees with the one written into the item's text.
  QCOMPARE(app->Frame()->Action(CmExit)->shortcut(), QKeySequence("Alt+F4"));
  // "Помощь" at the right end, without a hint of its own.
  auto* right = qobject_cast<QMenuBar*>(bar->cornerWidget(Qt::TopRightCorner));
  // Checked at once, since the lines below use the pointer.
  QVERIFY(right);
  QCOMPARE(right->actions().size(), 1);
  QCOMPARE(right->actions()[0]->text(), "Помощь");
  QCOMPARE(right->actions()[0]->statusTip(), "");
  QCOMPARE(app->Frame()->Action(CmAbout)->text(), "О программе");
  QCOMPARE(app->Frame()->Action(CmPaper)->text(), "Бумага");
  for (int c :
       {CmOpen, CmSaveAs, CmSetupPlotter, CmPlot, CmResume, CmClose, CmPaper, CmAbout, CmExit}) {
    // Fetches each action by its number, so this also shows that all of them are in the map.
    QCOMPARE(app->Frame()->Action(c)->statusTip(), StringTable(c));
    // Two empty texts would compare equal above, so each hint must also have content.
    QVERIFY(!StringTable(c).isEmpty());
  }
  // A number that has no text gives an empty one.
  QCOMPARE(StringTable(2008), "");
}

void PlotterAppTest::ToolBarButtonsAndGaps() {
  QToolBar* bar = app->Frame()->ToolBar();
  QStringList layout;
  for (QAction* a : bar->actions()) {
    QWidget* w = bar->widgetForAction(a);
    // Buttons are told by their hints and everything else by its width, so a single comparison
    // covers order, grouping and gap size.
    layout << (qobject_cast<QToolButton*>(w) ? a->statusTip() : QString("gap %1").arg(w->width()));
  }
  QCOMPARE(layout, (QStringList{StringTable(CmOpen), StringTable(CmSaveAs), StringTable(CmClose),
                                "gap 6", StringTable(CmSetupPlotter), StringTable(CmPlot), "gap 6",
                                StringTable(CmPaper)}));
  QCOMPARE(bar->iconSize(), QSize(20, 20));
  // Each icon is found through the command's number, so a number without a drawing of its own
  // would show up here.
  for (int c : {CmOpen, CmSaveAs, CmClose, CmSetupPlotter, CmPlot, CmPaper}) {
    const QIcon icon = app->Frame()->Action(c)->icon();
    QVERIFY(!icon.isNull());
    // Drawn from SVG: as sharp at twice the size.
    QCOMPARE(icon.pixmap(QSize(20, 20), 2.0).size(), QSize(40, 40));
  }
}

void PlotterAppTest::StatusBarShowsHints() {
  app->Frame()->show();
  // The mouse events below need a window that is really on the screen.
  QVERIFY(QTest::qWaitForWindowExposed(app->Frame()));
  QMenuBar* bar = app->Frame()->menuBar();
  // The second title, the settings popup.
  QAction* title = bar->actions()[1];
  // The popup open under its title, then its item under the mouse.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
  // The popup behind the title, which the click has just asked for.
  QMenu* settings = title->menu();
  // Polled, as the popup may need a few turns of the event loop to appear.
  QTRY_VERIFY(settings->isVisible());
  // BuildMenu takes this popup's hint from CmPaper - 1.
  QCOMPARE(app->Frame()->statusBar()->currentMessage(), StringTable(4000));
  QTest::mouseMove(settings, settings->actionGeometry(app->Frame()->Action(CmPaper)).center());
  QTRY_COMPARE(app->Frame()->statusBar()->currentMessage(), StringTable(CmPaper));
  // Hiding emits aboutToHide, which clears the message.
  settings->hide();
  QTRY_COMPARE(app->Frame()->statusBar()->currentMessage(), "");
  QToolButton* button = app->Frame()->ToolButton(CmSetupPlotter);
  // Toolbar buttons show the hint of the action they share with the menu, with no code of their
  // own.
  QTest::mouseMove(button);
  QTRY_COMPARE(app->Frame()->statusBar()->currentMessage(), StringTable(CmSetupPlotter));
}

// Left and Right go round all three popups as along one bar, "Помощь" included,
// although it stands apart at the right end.
void PlotterAppTest::ArrowsReachEveryPopup() {
  app->Frame()->show();
  QVERIFY(QTest::qWaitForWindowExposed(app->Frame()));
  QMenuBar* bar = app->Frame()->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
  // The title of the popup that is open now, or an empty text when none is.
  auto open = [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu->title() : QString();
  };
  QTRY_COMPARE(open(), "Ф&айл");
  // Starts from the first popup. Left wraps round to help and goes on to the view popup; the Right
  // steps then come back across the gap and through the other three. Steps to or from help are
  // taken by StepPopup, the others by Qt.
  const std::pair<Qt::Key, const char*> steps[] = {
      {Qt::Key_Left, "Помощь"}, {Qt::Key_Left, "Вид"},   {Qt::Key_Right, "Помощь"},
      {Qt::Key_Right, "Ф&айл"}, {Qt::Key_Right, "Настройки"}, {Qt::Key_Right, "Вид"}};
  for (auto [key, title] : steps) {
    // Looked up anew for each step, since every step opens a different popup.
    QTest::keyClick(QApplication::activePopupWidget(), key);
    QTRY_COMPARE(open(), QString(title));
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Exactly one visible menu: this catches a popup left open when the step crosses from one bar
    // to the other.
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget* w) { return qobject_cast<QMenu*>(w) && w->isVisible(); }),
             1);
  }
  // Reached by the arrows, "Помощь" shows no hint, not the one of the popup before it.
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
  QTRY_COMPARE(open(), "Помощь");
  // Help has no hint of its own, so ShowHint has to clear the bar.
  QCOMPARE(app->Frame()->statusBar()->currentMessage(), "");
  // Closes the last popup, so that none is left open when the window is destroyed.
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  QTRY_COMPARE(open(), "");
}

void PlotterAppTest::SaveAsProposesAName() {
  // Cut at the first dot, not the last: "PART.V2.PLT" gives "PART" and not "PART.V2".
  QCOMPARE(ProposedSaveName("C:\\PLOTS\\PART.V2.PLT"), "PART");
  QCOMPARE(ProposedSaveName("/home/u/a.b.plt"), "a");
  QCOMPARE(ProposedSaveName("X"), "X");
  const QString name = WriteFile(dir, "part.v2.plt", "IN;");
  app->ShowFile(&name);
  QVERIFY(app->Client()->Settle());  // Save As waits for the reading
  QString proposed;
  // Notes the proposed name and cancels, so nothing is written. It refers to a local variable and
  // has to be replaced before this function ends.
  auto previous = ui::SetSaveFileDialog([&](QWidget*, const QString& p) {
    proposed = p;
    return std::nullopt;
  });
  app->Execute(CmSaveAs);
  ui::SetSaveFileDialog(previous);
  QCOMPARE(proposed, "part");
  // Cancelling the save leaves the loaded file's name alone.
  QCOMPARE(app->FileName(), name);
}

void PlotterAppTest::HpglPensShowTheirColours() {
  // Pens 1 to 7, one horizontal stroke each, 10 mm apart from the sheet's centre up.
  QByteArray hpgl = "IN;";
  for (int pen = 1; pen <= 7; ++pen) {
    // From -4000 to 4000 units is 200 mm at 40 units to the millimetre. Pen 1 draws 10 mm above
    // the centre, pen 7 70 mm above it.
    hpgl += "SP" + QByteArray::number(pen) + ";PU-4000," + QByteArray::number(pen * 400) +
            ";PD4000," + QByteArray::number(pen * 400) + ";";
  }
  const QString name = WriteFile(dir, "pens.plt", hpgl);
  auto w = std::make_unique<PlotWindow>();
  w->SetDrawingFile(name);
  w->resize(600, 400);
  // Fixes the scale on which the pixel sums below rest.
  w->FitSheet(600, 400);
  // Converted, so that pixel() gives plain opaque values to compare with qRgb.
  const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Indexed by pen - 1; pen 7 is black again, like pen 1.
  const QRgb colours[] = {qRgb(0, 0, 0),      qRgb(255, 0, 0),    qRgb(0, 255, 0), qRgb(0, 0, 255),
                          qRgb(200, 10, 255), qRgb(10, 150, 255), qRgb(0, 0, 0)};
  for (int pen = 1; pen <= 7; ++pen) {
    // The stroke lands at y = 148.5 + (pen * 400 + 1) / 40 mm, x from 110 to 310 mm.
    const double y = 148.5 + (pen * 400 + 1) / 40.0;
    // Subtracted, since y grows upwards on the sheet while rows grow downwards. For pen 1, 157.525
    // * 388 / 295 is cut to 207, which gives row 393 - 207 - 1 = 185.
    const int row = 393 - int((y - 1) * (388.0 / 295)) - 1;
    // Works out as x0 = 4 + 143 = 147 and x1 = 4 + 405 = 409.
    const int x0 = 4 + int((110.025 - 1) * (549.0 / 418)),
              x1 = 4 + int((310.025 - 1) * (549.0 / 418));
    // The middle of the stroke, well away from rounding at either end.
    QCOMPARE(img.pixel((x0 + x1) / 2, row), colours[pen - 1]);
    QCOMPARE(img.pixel(x1, row), colours[pen - 1]);  // the end pixel too
    // One pixel further must still be paper, so the stroke is not drawn too long.
    QCOMPARE(img.pixel(x1 + 1, row), qRgb(255, 255, 255));
  }
}

void PlotterAppTest::Reads647Files() {
  // Here 20 units make a millimetre, not 40 as in HPGL: MA200 400 is the point (10, 20) mm.
  const QString name = WriteFile(dir, "a.647", "PS;SO;SP2;MA200 400;DA600 400#600 800;PK;\r\n");
  auto w = std::make_unique<PlotWindow>();
  w->SetDrawingFile(name);
  w->resize(600, 400);
  w->FitSheet(600, 400);
  const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Pen 2 is red: (10, 20) to (30, 20) to (30, 40) mm.
  auto pixel = [](double x, double y) {
    // The same scale as in the pen test. The point (10, 20) falls on x = 4 + 11 = 15 and y = 393 -
    // 24 - 1 = 368.
    return QPoint(4 + int((x - 1) * (549.0 / 418)), 393 - int((y - 1) * (388.0 / 295)) - 1);
  };
  // The ends, the shared corner and the middle of both strokes, so neither of them can be missing
  // or broken off halfway.
  for (QPoint p : {pixel(10, 20), pixel(20, 20), pixel(30, 20), pixel(30, 30), pixel(30, 40)}) {
    QCOMPARE(img.pixel(p), qRgb(255, 0, 0));
  }
}

// A file manager picks one of the types that the MIME database gives a name;
// plotdesk must be offered for whichever it picks, the system's own HPGL type too.
void PlotterAppTest::DesktopFileTakesEveryTypeOfADrawing() {
  // The variable must name the source tree; without it the path starts at /src and the open below
  // fails.
  QFile desktop(qEnvironmentVariable("CM6470_SOURCE_DIR") +
                "/src/plotdesk/resources/plotdesk.desktop");
  QVERIFY(desktop.open(QIODevice::ReadOnly | QIODevice::Text));
  QStringList taken;
  for (const QByteArray& line : desktop.readAll().split('\n')) {
    if (line.startsWith("MimeType=")) {
      // "MimeType=" is 9 characters long. Empty parts are skipped because such lists usually end
      // with a semicolon.
      taken = QString::fromUtf8(line.mid(9)).split(';', Qt::SkipEmptyParts);
    }
  }
  // One type for HPGL: the system's, which the package gives its other names.
  QVERIFY(taken.contains("application/vnd.hp-hpgl"));
  // The same name in other capitals must not be listed as a second type.
  QVERIFY(!taken.contains("application/vnd.hp-HPGL"));
  QVERIFY(taken.contains("application/x-cm6470-commands"));
  // Asks the database of the machine on which the test runs, so the types that come back may
  // differ between systems.
  const QMimeDatabase types;
  QVERIFY(taken.contains("application/vnd.hp-pcl"));
  for (const char* name : {"a.hpgl", "a.HPGL", "a.hpg", "a.hgl", "a.plt", "a.pcl", "a.647"}) {
    // A name can match several types and a file manager may settle on any of them, so each has to
    // be listed.
    for (const QMimeType& type : types.mimeTypesForFileName(name)) {
      QVERIFY2(taken.contains(type.name()), qPrintable(QString("%1: %2").arg(name, type.name())));
    }
  }
}

// What one run set is there in the next: the dialogs' settings, the window's
// size, and the drawings opened, offered in "Файл" newest first; one that is
// gone since is reported and no longer offered.
void PlotterAppTest::SettingsAndRecentFilesSurviveARestart() {
  // The file lies in a subfolder that nothing here creates, so saving has to make the folder too.
  const QString kept = dir.filePath("config/plotdesk.conf");
  const QString a = WriteFile(dir, "a.plt", "IN;PU0,0;PD400,0;"),
                b = WriteFile(dir, "b&c.647", "PS;SO;PK;");
  {
    // Lives in a block of its own, so that it is gone before the second run reads the file.
    PlotterApp first(QString(), kept);
    first.InitMainWindow();
    first.Frame()->resize(700, 520);
    PlotWindow& w = *first.Client();
    // This and the settings below are given values that differ from the defaults, or the second
    // run would seem to keep them without reading anything.
    w.serial.BaudRate = 2400;
    w.device = "/dev/ttyACM0";
    w.paper = Paper(0, 0, 297, 210, 5, 5, 5, 5);
    w.placement = Placement::Corner;
    w.optimise = true;
    w.tolerance = 0.05;
    w.SetExtended(true);
    ParseMotion("down=50", &w.motion);
    for (const QString& name : {a, b}) {
      first.ShowFile(&name);
      // Waits for each reading to end, because a name enters the list only in DrawingRead.
      QTRY_COMPARE(first.Recent().value(0), name);
    }
    // A FIFO is read once; it is not offered again.
    const QString fifo = dir.filePath("fifo.plt");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // The reading must start first: opening a FIFO for writing blocks until someone has it open
    // for reading.
    first.ShowFile(&fifo);
    {
      QFile writer(fifo);
      QVERIFY(writer.open(QIODevice::WriteOnly));
      // The writer closes at the end of this block, which the reader sees as the end of the
      // drawing.
      writer.write("IN;PU0,0;PD400,0;");
    }
    QVERIFY(first.Client()->Settle());
    QCOMPARE(first.FileName(), fifo);
    // Its reading has been told of: the size shows.
    QTRY_VERIFY(first.Frame()->DrawnSizeLabel()->isVisibleTo(first.Frame()));
    // Newest first, and without the FIFO, which is not a regular file.
    QCOMPARE(first.Recent(), (QStringList{b, a}));
    // Closing goes through closeEvent, which writes the settings with the window's final size.
    first.Frame()->close();
  }
  PlotterApp second(QString(), kept);
  second.InitMainWindow();
  const PlotWindow& w = *second.Client();
  // The changed speed stands among the untouched defaults for the rest of the port.
  QCOMPARE(QString(static_cast<const char*>(w.serial)), "COM2:2400,7,e,1");
  QCOMPARE(w.device, "/dev/ttyACM0");
  QCOMPARE(w.paper.Size, Coord(297, 210));
  QCOMPARE(w.paper.MTop, 5.0);
  QCOMPARE(w.placement, Placement::Corner);
  QVERIFY(w.optimise && w.Extended());
  QCOMPARE(w.tolerance, 0.05);
  QCOMPARE(w.motion.downSpeed, 50.0);
  QCOMPARE(second.Frame()->size(), QSize(700, 520));
  QCOMPARE(second.Recent(), (QStringList{b, a}));
  // CmRecent itself is slot 0, the newest drawing.
  QAction* newest = second.Frame()->Action(CmRecent);
  QVERIFY(newest->isVisible());
  // The "&" of the file name is doubled, so that only the number is marked as the shortcut.
  QCOMPARE(newest->text(), "&1 b&&c.647");
  QCOMPARE(newest->statusTip(), b);
  // Two drawings fill slots 0 and 1; the third stays hidden.
  QVERIFY(!second.Frame()->Action(CmRecent + 2)->isVisible());
  // Slot 1 holds the older drawing. Opening it moves it to the front, which the list below shows.
  second.Frame()->Action(CmRecent + 1)->trigger();
  QVERIFY(second.Client()->Settle());
  QCOMPARE(second.FileName(), a);
  QTRY_COMPARE(second.Recent(), (QStringList{a, b}));
  // After that move the deleted file is the one in slot 1, which is triggered next.
  QVERIFY(QFile::remove(b));
  MessageCapture messages;
  second.Frame()->Action(CmRecent + 1)->trigger();
  // The message comes only when the reading has been tried, so it is waited for.
  QTRY_COMPARE(messages.texts.size(), 1);
  QCOMPARE(second.Recent(), QStringList{a});
  // With one entry left, the slot of the deleted file is hidden again.
  QVERIFY(!second.Frame()->Action(CmRecent + 1)->isVisible());
}

void PlotterAppTest::OpenDialogFirstShowsEveryDrawing() {
  const QString first = ui::OpenFilters().first();
  // A filter reads "name (*.a *.b)": take what follows the bracket, drop the closing one and split
  // at the spaces.
  const QStringList patterns = first.mid(first.indexOf('(') + 1).chopped(1).split(' ');
  for (const char* name : {"a.plt", "a.hpgl", "a.hpg", "a.hgl", "a.pcl", "a.647"}) {
    QVERIFY2(QDir::match(patterns, name), name);
  }
  // A catch-all pattern such as "*" would pass every check above, but not this one.
  QVERIFY(!QDir::match(patterns, "a.txt"));
}

// The keys work in the shown window, whichever of its parts has the focus.
void PlotterAppTest::KeysReachTheCommands() {
  app->Frame()->show();
  // Shortcuts work only in the active window, so being visible is not enough.
  QVERIFY(QTest::qWaitForWindowActive(app->Frame()));
  const QString name = WriteFile(dir, "k.plt", "IN;PU0,0;PD400,0;");
  {
    OpenDialogAnswer choose(name);
    // Sent to the drawing area, while the close key further down goes to the toolbar: both have to
    // reach the window's actions.
    QTest::keyClick(app->Client(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(choose.runs, 1);
  }
  QVERIFY(app->Client()->Settle());
  QCOMPARE(app->FileName(), name);
  // The second of the two keys given to zooming in.
  QTest::keyClick(app->Client(), Qt::Key_Equal, Qt::ControlModifier);
  // One step from the fitted view, whose zoom is 1.
  QCOMPARE(app->Client()->View().Zoom(), PlotWindow::kZoomStep);
  QTest::keyClick(app->Client(), Qt::Key_0, Qt::ControlModifier);
  QVERIFY(app->Client()->View().Fitted());
  QTest::keyClick(app->Frame()->ToolBar(), Qt::Key_W, Qt::ControlModifier);
  QCOMPARE(app->FileName(), "");
  // The exit command's second key; the menu shows only Alt+F4.
  QTest::keyClick(app->Client(), Qt::Key_Q, Qt::ControlModifier);
  QTRY_VERIFY(!app->Frame()->isVisible());
}

// What the drawing draws on the sheet, in mm: a 10 x 5 mm rectangle (400 and 200
// plotter units); none while no drawing is there.
void PlotterAppTest::StatusBarShowsTheDrawingsSize() {
  // At 40 units to the millimetre, 400 by 200 units come to 10 by 5 mm.
  const QString name = WriteFile(dir, "r.plt", "IN;SP1;PU0,0;PD400,0,400,200,0,200,0,0;");
  app->ShowFile(&name);
  // The window is never shown in this test, so isVisible() would be false; isVisibleTo asks
  // whether the label would appear along with it.
  QTRY_VERIFY(app->Frame()->DrawnSizeLabel()->isVisibleTo(app->Frame()));
  QCOMPARE(app->Frame()->DrawnSizeLabel()->text(), "Чертёж 10.0 x 5.0 мм");
  app->Execute(CmClose);
  // Checked without waiting, since ShowFile hides the label before it returns.
  QVERIFY(!app->Frame()->DrawnSizeLabel()->isVisibleTo(app->Frame()));
}

void PlotterAppTest::TellsOfASettingsFileNotRead() {
  QFile damaged(dir.filePath("damaged.conf"));
  QVERIFY(damaged.open(QIODevice::WriteOnly));
  damaged.write("\x00\x01garbage=[\n");
  damaged.close();
  PlotterApp started(QString(), damaged.fileName());
  started.InitMainWindow();
  // Read after InitMainWindow has ended, so the notice must also outlast the ShowFile call that
  // follows the loading of the settings.
  const QString shown = started.Frame()->statusBar()->currentMessage();
  // The notice has to name the file and say that the defaults are in use.
  QVERIFY2(shown.contains(damaged.fileName()) && shown.contains("по умолчанию"), qPrintable(shown));
  QCOMPARE(started.Client()->paper.Size, Coord(420, 297));
}

// From the command line, through the Open dialog itself (its SVG filter chosen)
// and by a drop of its file's URL: each way the SVG drawing is read, shown
// with its size, and ready to plot.
void PlotterAppTest::OpensAnSvgDrawingByEachWay() {
  const QString name =
      WriteFile(dir, "frame.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' "
                "viewBox='0 0 100 50'><rect width='100' height='50' fill='none' stroke='red'/>"
                "</svg>");
  // Takes the application as a parameter, as the first round uses one of its own and the others
  // the one from init(). A failed check leaves only this lambda.
  const auto expectShown = [&name](PlotterApp& shown) {
    QTRY_VERIFY(shown.Client()->DrawingReady());
    QVERIFY(dynamic_cast<DrawingSVG*>(shown.Client()->CurrentDrawing()));
    QCOMPARE(shown.FileName(), name);
    QCOMPARE(shown.Frame()->windowTitle(), PlotterApp::Caption(name));
    // The viewBox maps one unit to one millimetre, so the rectangle measures 100 by 50. The width
    // of its stroke is not added.
    QCOMPARE(shown.Frame()->DrawnSizeLabel()->text(), "Чертёж 100.0 x 50.0 мм");
    for (int c : kFileCommands) QVERIFY(shown.Frame()->Action(c)->isEnabled());
  };

  PlotterApp started(CommandLineFile({"plotdesk", name}));
  started.InitMainWindow();
  expectShown(started);

  const QString svgFilter = "Чертежи SVG (*.svg *.svgz)";
  QStringList filters;
  // Queued before the dialog opens and run by the dialog's own event loop, since trigger() below
  // does not return until the dialog is closed.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(d);
    // Copied out to be checked after the dialog has closed.
    filters = d->nameFilters();
    d->selectNameFilter(svgFilter);
    d->setDirectory(dir.path());
    d->selectFile(name);
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call still
    // runs the file dialog's version.
    static_cast<QDialog*>(d)->accept();  // as the dialog's own Open button does
  });
  app->Frame()->Action(CmOpen)->trigger();
  QVERIFY2(filters.contains(svgFilter), qPrintable(filters.join("|")));
  // Both the filter shown first and the one for SVG alone have to let the two extensions through.
  for (const QString& filter : {filters.first(), svgFilter}) {
    const QStringList patterns = filter.mid(filter.indexOf('(') + 1).chopped(1).split(' ');
    for (const char* svg : {"a.svg", "a.svgz"}) QVERIFY2(QDir::match(patterns, svg), svg);
  }
  expectShown(*app);

  // Closed first, or the drawing loaded through the dialog would satisfy the checks without the
  // drop having worked.
  app->Execute(CmClose);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(name)});
  DropOn(app->Frame(), data);
  expectShown(*app);
}

// Supplies main() with a QApplication, which widgets need, and runs the private slots. The moc
// output is included below because the test class is defined in this source file.
QTEST_MAIN(PlotterAppTest)
#include "plotterapp_test.moc"
