/*
 * Builds the main window around one PlotWindow and turns menu, key, toolbar and drop input into
 * operations on it. AddCommand makes each command's action and files it by number in a shared map,
 * from which the shortcuts, the toolbar and the enabling rule fetch it, so the menus are built
 * first. A triggered action goes to PlotterApp::Execute. Opening goes through ShowFile, which
 * hands the name to the client; the outcome comes back later as DrawingRead, which either records
 * the drawing or closes the file. While an output is prepared, drops are refused, a close is put
 * off and exit is the one command left enabled.
 */
#include "plotdesk/plotterapp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/l10n.h"
#include "plotdesk/aboutdialog.h"
#include "plotdesk/commands.h"
#include "plotdesk/icons.h"
#include "plotdesk/messages.h"
#include "plotdesk/plotwindow.h"

namespace {

// The font comes in as a copy, so only the point size differs from the widget's own font.
QFont TenPoint(QFont font) {
  font.setPointSize(10);
  return font;
}

// The first local file of a drop, or an empty text.
QString FirstLocalFile(const QMimeData* data) {
  // Dropped text without URLs ends here too, so callers need to test only for an empty name.
  if (!data || !data->hasUrls()) return QString();
  for (const QUrl& url : data->urls()) {
    // Other URLs are skipped instead of ending the search: a web address followed by a file still
    // yields the file.
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return QString();
}

}  // namespace

MainFrame::MainFrame(PlotterApp& a, PlotWindow* client) : app(a) {
  // The frame owns the client from here on and deletes it with itself; PlotterApp keeps only a
  // plain pointer to it.
  setCentralWidget(client);
  setWindowIcon(Icons::Icon("1001"));
  setAcceptDrops(true);
  // Must come before BuildToolBar, which looks the actions up with at() and would throw for one
  // not yet made.
  BuildMenu();
  BuildToolBar();
  QStatusBar* status = statusBar();
  status->setFont(TenPoint(status->font()));
  status->setSizeGripEnabled(false);
  // The three signals share one signature, so one loop over member pointers connects them all to
  // the message area.
  for (auto hint : {&PlotWindow::ReadingHint, &PlotWindow::OutputEnded, &PlotWindow::OutputHint})
    connect(client, hint, status, [status](const QString& text) { status->showMessage(text); });
  BuildWorkReport(client);
  drawnSize = new QLabel(this);
  statusBar()->addPermanentWidget(drawnSize);
  drawnSize->hide();
}

// Permanent widgets are not covered by showMessage, so the report stays readable while hints come
// and go beside it.
void MainFrame::BuildWorkReport(PlotWindow* client) {
  workLabel = new QLabel(this);
  workBar = new QProgressBar(this);
  workBar->setFixedWidth(160);
  workBar->setTextVisible(false);
  breakOff = new QPushButton(Tr("Прервать"), this);
  // Without this a click on the button would take the keyboard focus away from the drawing.
  breakOff->setFocusPolicy(Qt::NoFocus);
  for (QWidget* w : std::initializer_list<QWidget*>{workLabel, workBar, breakOff}) {
    statusBar()->addPermanentWidget(w);
    w->hide();
  }
  connect(breakOff, &QPushButton::clicked, client, &PlotWindow::BreakOff);
  // Esc breaks off too, while there is something to break off.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, client, [client] {
    if (client->Busy()) client->BreakOff();
  });
  connect(client, &PlotWindow::Progress, this, &MainFrame::ShowWork);
}

// NoWork hides all three widgets and returns with text and range untouched. A kind that is neither
// Reading nor Picturing is labelled as the preparing of an output.
void MainFrame::ShowWork(int work, qint64 done, qint64 total) {
  const bool shown = work != PlotWindow::NoWork;
  for (QWidget* w : std::initializer_list<QWidget*>{workLabel, workBar}) w->setVisible(shown);
  breakOff->setVisible(shown);
  if (!shown) return;
  QString text = work == PlotWindow::Reading     ? Tr("Чтение чертежа")
                 : work == PlotWindow::Picturing ? Tr("Построение изображения")
                                                 : Tr("Подготовка вывода");
  if (total > 0) {
    workBar->setRange(0, 1000);
    // The bar counts in thousandths, so that 64-bit amounts fit its int: 250 of 400 gives 625. The
    // cap matters if done passes total, as QProgressBar ignores a value beyond its range.
    workBar->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
  } else {
    workBar->setRange(0, 0);  // the end is not known: a busy bar
    // Whole kilobytes, rounded down: 2560 shows as 2, and anything from 1 to 1023 as 0.
    if (done > 0) text += QString(Tr(": %1 КБ")).arg(done / 1024);
  }
  workLabel->setText(text);
}

// The lambda holds the number by value, so menu, key and toolbar all reach Execute with the same
// command. A number added twice would replace the map's entry while the first item stayed in the
// menu.
QAction* MainFrame::AddCommand(QMenu* menu, int command, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setStatusTip(StringTable(command));
  connect(action, &QAction::triggered, this, [this, command] { app.Execute(command); });
  actions[command] = action;
  return action;
}

void MainFrame::BuildMenu() {
  QMenu* file = menuBar()->addMenu(Tr("Ф&айл"));
  // A popup's own hint is stored one number below that of its first command.
  file->menuAction()->setStatusTip(StringTable(CmOpen - 1));
  AddCommand(file, CmOpen, Tr("Открыть"));
  AddCommand(file, CmClose, Tr("Закрыть"));
  AddCommand(file, CmSaveAs, Tr("Сохранить как..."));
  file->addSeparator();
  AddCommand(file, CmSetupPlotter, Tr("Настроить плоттер"));
  // Off until UpdateCommands finds a drawing that is ready to plot.
  AddCommand(file, CmPlot, Tr("Начертить"))->setEnabled(false);
  AddCommand(file, CmResume, Tr("Продолжить черчение"))->setEnabled(false);
  AddCommand(file, CmEstimate, QString::fromUtf8(Tr("Оценка...")));
  file->addSeparator();
  // All slots are made now and hidden; ShowRecent fills them later. The shortcuts and
  // UpdateCommands can thus rely on every number from CmRecent to CmRecent + kRecent - 1.
  for (int i = 0; i < DeskSettings::kRecent; ++i) AddCommand(file, CmRecent + i, "")->setVisible(false);
  // This separator follows the slots and is hidden with them, since the one before them already
  // sets off the exit item.
  recentGap = file->addSeparator();
  recentGap->setVisible(false);
  AddCommand(file, CmExit, Tr("Выход\tAlt+F4"));

  QMenu* settings = menuBar()->addMenu(Tr("Настройки"));
  settings->menuAction()->setStatusTip(StringTable(CmPaper - 1));
  AddCommand(settings, CmPaper, Tr("Бумага"));
  AddCommand(settings, CmPlacement, Tr("Положение чертежа"));

  QMenu* view = menuBar()->addMenu(QString::fromUtf8(Tr("Вид")));
  view->menuAction()->setStatusTip(StringTable(CmZoomIn - 1));
  AddCommand(view, CmZoomIn, QString::fromUtf8(Tr("Крупнее")));
  AddCommand(view, CmZoomOut, QString::fromUtf8(Tr("Мельче")));
  AddCommand(view, CmFitView, QString::fromUtf8(Tr("Весь лист")));
  view->addSeparator();
  // Qt flips the mark before the trigger arrives, so Execute reads the new state from the action.
  AddCommand(view, CmPenUp, QString::fromUtf8(Tr("Холостые ходы пера")))->setCheckable(true);

  // "Помощь" stands at the right end of the bar, in a bar of its own.
  auto* right = new QMenuBar(menuBar());
  QMenu* help = right->addMenu(Tr("Помощь"));
  AddCommand(help, CmAbout, Tr("О программе"));
  menuBar()->setCornerWidget(right, Qt::TopRightCorner);

  // Runs after the last AddCommand, because it expects every command of its table in the map.
  SetShortcuts();
  // The arrow keys follow this order, and StepPopup takes the last entry for the one in helpBar. A
  // new popup therefore goes in before help.
  popups = {file, settings, view, help};
  helpBar = right;
  for (QMenu* menu : popups) {
    menu->installEventFilter(this);
    // Enabling that has changed without a call of UpdateCommands is caught up with just before the
    // popup is seen.
    connect(menu, &QMenu::aboutToShow, &app, &PlotterApp::UpdateCommands);
    // A popup's hint stands while its title is highlighted or it is open, until
    // one of its items is highlighted (the item's hint then takes its place).
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { ShowHint(menu->menuAction()); });
    connect(menu, &QMenu::aboutToHide, statusBar(), &QStatusBar::clearMessage);
  }
  for (QMenuBar* bar : {menuBar(), right}) {
    connect(bar, &QMenuBar::hovered, this, &MainFrame::ShowHint);
    bar->installEventFilter(this);
  }
}

// The keys of the commands; the desktop's own where it has one.
void MainFrame::SetShortcuts() {
  // The first key of a list is the primary one, which the menu displays; the others work without
  // being shown.
  const std::pair<int, QList<QKeySequence>> keys[] = {
      {CmOpen, {QKeySequence::Open}},
      {CmClose, {QKeySequence(Qt::CTRL | Qt::Key_W)}},
      {CmSaveAs, {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence::SaveAs}},
      {CmSetupPlotter, {QKeySequence(Qt::CTRL | Qt::Key_K)}},
      {CmPlot, {QKeySequence(Qt::CTRL | Qt::Key_P)}},
      {CmResume, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}},
      {CmEstimate, {QKeySequence(Qt::CTRL | Qt::Key_E)}},
      {CmPaper, {QKeySequence(Qt::CTRL | Qt::Key_B)}},
      {CmPlacement, {QKeySequence(Qt::CTRL | Qt::Key_L)}},
      {CmAbout, {QKeySequence(Qt::Key_F1)}},
      {CmZoomIn, {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
      {CmZoomOut, {QKeySequence::ZoomOut}},
      {CmFitView, {QKeySequence(Qt::CTRL | Qt::Key_0)}},
      {CmPenUp, {QKeySequence(Qt::CTRL | Qt::Key_U)}},
      // The text shows Alt+F4 already, as the classic menu did.
      {CmExit, {QKeySequence(Qt::ALT | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_Q)}},
  };
  for (const auto& [command, sequences] : keys) {
    // A command in the table that has no menu item makes at() throw while the window is being
    // built.
    QAction* action = actions.at(command);
    action->setShortcuts(sequences);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  for (int i = 0; i < DeskSettings::kRecent; ++i) {
    // Slot 0 gets Alt+Shift+1, slot 1 Alt+Shift+2. Qt's digit keys are consecutive, so the sum
    // holds for up to nine slots.
    actions.at(CmRecent + i)->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | (Qt::Key_1 + i)));
  }
}

void MainFrame::ShowHint(QAction* action) {
  // An action without a hint has to clear the bar, or the text of the one highlighted before it
  // would stay.
  if (action->statusTip().isEmpty()) {
    statusBar()->clearMessage();
  } else {
    statusBar()->showMessage(action->statusTip());
  }
}

// Qt moves between the popups of one bar only; the step between the main bar and
// the one of "Помощь" is taken here, so that the arrows go round all of them.
bool MainFrame::StepPopup(QMenu* from, int step) {
  const int n = popups.size();
  const int i = popups.indexOf(from);
  // With a submenu under the highlighted item the arrow belongs to that submenu, so the key is
  // left to Qt.
  if (i < 0 || (from->activeAction() && from->activeAction()->menu())) return false;
  // Adding n keeps the left side from going negative: with four popups, Left from the first gives
  // (0 - 1 + 4) % 4 = 3, the last one.
  QMenu* to = popups[(i + step + n) % n];
  auto barOf = [this](QMenu* m) { return m == popups.back() ? helpBar : menuBar(); };
  // Within one bar Qt takes the step itself; doing it here as well would move twice.
  if (barOf(from) == barOf(to)) return false;
  // Hidden first, so that the two popups are not open together when the other bar opens its own.
  from->hide();
  barOf(to)->setActiveAction(to->menuAction());
  return true;
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (auto* menu = qobject_cast<QMenu*>(watched); menu && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) &&
        StepPopup(menu, key == Qt::Key_Right ? 1 : -1)) {
      // Consumed, or the menu would act on the same key after the step.
      return true;
    }
  }
  auto* bar = qobject_cast<QMenuBar*>(watched);
  // With a title active the pointer may just have moved into its popup, and the hint has to stand.
  if (bar && event->type() == QEvent::Leave && !bar->activeAction()) statusBar()->clearMessage();
  return QMainWindow::eventFilter(watched, event);
}

void MainFrame::BuildToolBar() {
  toolBar = addToolBar(QString());
  toolBar->setObjectName("toolbar");
  toolBar->setMovable(false);
  toolBar->setFloatable(false);
  toolBar->setIconSize(QSize(20, 20));
  toolBar->setFont(TenPoint(toolBar->font()));
  // The main window's context menu lists this action; hidden, it offers no way to switch the
  // toolbar off.
  toolBar->toggleViewAction()->setVisible(false);
  auto gap = [this] {
    auto* space = new QWidget(toolBar);
    space->setFixedWidth(6);
    toolBar->addWidget(space);
  };
  // A 0 stands for a gap between groups of buttons.
  const int buttons[] = {CmOpen, CmSaveAs, CmClose, 0, CmSetupPlotter, CmPlot, 0, CmPaper};
  for (int command : buttons) {
    if (!command) {
      gap();
      continue;
    }
    QAction* action = actions.at(command);
    // The icon is named by the command's decimal number. The action is the menu's own, so its icon
    // and enabling apply in both places.
    action->setIcon(Icons::Icon(QByteArray::number(command).constData()));
    action->setEnabled(false);  // until the enabling rule has been applied
    toolBar->addAction(action);
  }
}

// ShowFile calls this with QSizeF(), which is -1 by -1, to remove the old size at once;
// DrawingRead brings the new one.
void MainFrame::ShowDrawnSize(QSizeF mm) {
  // A straight line is a drawing too; QSizeF() is none.
  drawnSize->setVisible(mm.width() > 0 || mm.height() > 0);
  drawnSize->setText(QString::fromUtf8(Tr("Чертёж %1 x %2 мм"))
                         .arg(mm.width(), 0, 'f', 1)
                         .arg(mm.height(), 0, 'f', 1));
}

void MainFrame::ShowRecent(const QStringList& names) {
  for (int i = 0; i < DeskSettings::kRecent; ++i) {
    QAction* action = actions.at(CmRecent + i);
    action->setVisible(i < names.size());
    // A hidden slot keeps its old text and hint until a longer list reaches it and sets both.
    if (i >= names.size()) continue;
    // "&" in the name would mark a shortcut letter; the number is the shortcut.
    const QString shown = QFileInfo(names[i]).fileName().replace("&", "&&");
    // The name goes in with the last arg, so a "%1" inside it is not taken for a placeholder. For
    // b&c.647 in slot 0 the text is "&1 b&&c.647".
    action->setText(QString("&%1 %2").arg(i + 1).arg(shown));
    action->setStatusTip(names[i]);
  }
  recentGap->setVisible(!names.isEmpty());
}

QAction* MainFrame::Action(int command) const {
  auto it = actions.find(command);
  return it == actions.end() ? nullptr : it->second;
}

QToolButton* MainFrame::ToolButton(int command) const {
  QAction* action = Action(command);
  // Null for an unknown command as well as for one that has no button on the toolbar.
  return action ? qobject_cast<QToolButton*>(toolBar->widgetForAction(action)) : nullptr;
}

void MainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here brings no drop event.
  if (app.Client()->PreparingOutput()) return;  // the output holds the drawing
  if (!FirstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent* event) {
  const QString name = FirstLocalFile(event->mimeData());
  // Asked again, since an output may have begun between the entering and the drop.
  if (name.isEmpty() || app.Client()->PreparingOutput()) return;
  event->acceptProposedAction();
  app.ShowFile(&name);
}

// The output being prepared still holds the drawing, and its caller the window:
// it is broken off first, and the window closes once it has ended.
void MainFrame::closeEvent(QCloseEvent* event) {
  if (!app.Client()->PreparingOutput()) {
    // Saved while the window is still there, because State asks it for its geometry.
    app.SaveSettings();
    return QMainWindow::closeEvent(event);
  }
  // Only noted for now: Save, Plot, Resume or Estimate may still be running further up the stack,
  // and Execute calls CloseIfAsked when they return.
  closeAsked = true;
  app.Client()->BreakOff();
  event->ignore();
}

void MainFrame::CloseIfAsked() {
  if (!closeAsked) return;
  // Cleared before close(), which runs closeEvent again and may have to set it anew.
  closeAsked = false;
  close();
}

PlotterApp::PlotterApp(const QString& file, const QString& settingsFile)
    : fileName(file), settings(settingsFile) {}

PlotterApp::~PlotterApp() = default;

void PlotterApp::InitMainWindow() {
  client = new PlotWindow;
  frame = std::make_unique<MainFrame>(*this, client);
  // Connected before ShowFile below, so that no end of a reading goes unheard.
  connect(client, &PlotWindow::DrawingRead, this, &PlotterApp::DrawingRead);
  connect(client, &PlotWindow::OutputPreparing, this, &PlotterApp::UpdateCommands);
  // Comes before the first drawing, which is then read with the saved paper and placement.
  ApplySettings();
  ShowFile(nullptr);
}

void PlotterApp::ApplySettings() {
  // A notice does not stop the start: the state is applied either way, and the notice is shown at
  // the end.
  const QString notice = settings.Load(&state);
  client->serial = state.serial;
  client->device = state.device;
  client->paper = state.paper;
  client->placement = state.placement;
  client->optimise = state.optimise;
  client->tolerance = state.tolerance;
  client->SetExtended(state.extended);
  client->motion = state.motion;
  client->pens = state.pens;
  if (!state.geometry.isEmpty()) frame->restoreGeometry(state.geometry);
  frame->ShowRecent(state.recent);
  if (notice.isEmpty()) return;
  frame->statusBar()->showMessage(notice);
  // Also printed, since the next hint replaces the message in the status bar.
  std::fprintf(stderr, "plotdesk: %s\n", notice.toLocal8Bit().constData());
}

DeskState PlotterApp::State() const {
  // The copy carries over what only state holds, the folder and the recent files; the rest is
  // taken from client and frame. A new setting needs a line here and in ApplySettings, or it is
  // saved with the value it was loaded with.
  DeskState now = state;
  now.serial = client->serial;
  now.device = client->device;
  now.paper = client->paper;
  now.placement = client->placement;
  now.optimise = client->optimise;
  now.tolerance = client->tolerance;
  now.extended = client->Extended();
  now.motion = client->motion;
  now.pens = client->pens;
  now.geometry = frame->saveGeometry();
  return now;
}

void PlotterApp::SaveSettings() {
  if (!settings.Kept()) return;
  if (!settings.Save(State())) {
    std::fprintf(stderr, Tr("plotdesk: не удалось записать настройки в %s\n"),
                 QFile::encodeName(settings.Path()).constData());
  }
}

QString PlotterApp::Caption(const QString& name) {
  if (name.isEmpty()) return Tr(kName);
  // A shortened name is as long as the longest whole one, 3 + 37 = 40; one of 41 characters loses
  // its first four.
  const QString shown = name.size() <= 40 ? name : "..." + name.right(37);
  // "[*]" in a window title is Qt's placeholder for the modified mark.
  return QString(Tr("Драйвер плоттера (%1)")).arg(shown).replace("[*]", "[*][*]");
}

void PlotterApp::ShowFile(const QString* name) {
  if (name) fileName = *name;
  frame->ShowDrawnSize(QSizeF());
  // The reading goes on after this returns. Until DrawingRead reports its end, the commands that
  // need a finished drawing stay disabled.
  client->SetDrawingFile(fileName);
  frame->setWindowTitle(Caption(fileName));
  UpdateCommands();
}

void PlotterApp::DrawingRead(int end, int error) {
  // The file may have been closed before the report of its reading arrived.
  if (fileName.isEmpty()) return;
  // The client's own explanation of a failed reading goes before the system's text for the error
  // number.
  const QString reason = end == PlotWindow::ReadFailed && !client->ReadFailure().isEmpty()
                             ? client->ReadFailure()
                             : QString::fromLocal8Bit(std::strerror(error));
  switch (end) {
    case PlotWindow::Read:
      frame->ShowDrawnSize(client->DrawnSize());
      // A pipe, a FIFO or a device gives its drawing once: not one to offer again.
      if (QFileInfo(fileName).isFile()) {
        // Made absolute, so that the entry still holds when the next run starts in another folder.
        AddRecent(state.recent, QFileInfo(fileName).absoluteFilePath());
        frame->ShowRecent(state.recent);
        SaveSettings();
      }
      UpdateCommands();
      // Every other end leaves the switch and closes the file below.
      return;
    case PlotWindow::OpenFailed:
      // A drawing that is gone is no longer offered.
      if (state.recent.removeAll(QFileInfo(fileName).absoluteFilePath())) {
        frame->ShowRecent(state.recent);
        SaveSettings();
      }
      ui::MessageBox(frame.get(), QString(Tr("Не удаётся открыть чертёж %1:\n%2")).arg(fileName, reason),
                     Tr("Ошибка"));
      break;
    case PlotWindow::ReadFailed:
      ui::MessageBox(frame.get(), QString(Tr("Ошибка чтения файла `%1': %2")).arg(fileName, reason),
                     Tr("Ошибка"));
      break;
    case PlotWindow::BrokenOff:
      frame->statusBar()->showMessage(Tr("Чтение чертежа прервано"), 5000);
      break;
  }
  // ShowFile(nullptr) applies the recorded name again, so without this the failed file would be
  // read once more.
  fileName.clear();
  ShowFile(nullptr);
}

// The one rule for both the look of the actions and the check in Execute, so the two cannot
// disagree.
bool PlotterApp::CommandEnabled(int command) const {
  // While an output is prepared the window answers, but only to end the program
  // (which breaks the output off first).
  if (client->PreparingOutput()) return command == CmExit;
  switch (command) {
    case CmSaveAs:
    case CmPlot:
    case CmEstimate:
      // A drawing still being read may never end (a link to /dev/zero).
      return !fileName.isEmpty() && client->DrawingReady();
    case CmClose:
      return !fileName.isEmpty();
    case CmResume:
      return !fileName.isEmpty() && client->DrawingReady() && client->ResumeLine() > 0;
    default:
      return true;
  }
}

void PlotterApp::UpdateCommands() {
  for (int command :
       {CmOpen, CmSaveAs, CmClose, CmSetupPlotter, CmPlot, CmResume, CmEstimate, CmPaper,
        CmPlacement, CmAbout, CmExit, CmZoomIn, CmZoomOut, CmFitView, CmPenUp}) {
    // Action() is not tested for null, so each number listed here needs an item made by BuildMenu.
    frame->Action(command)->setEnabled(CommandEnabled(command));
  }
  for (int i = 0; i < DeskSettings::kRecent; ++i) {
    frame->Action(CmRecent + i)->setEnabled(CommandEnabled(CmRecent + i));
  }
}

void PlotterApp::Execute(int command) {
  // Checked at the moment of the call, since an action may still look enabled from an earlier
  // update.
  if (!CommandEnabled(command)) return;
  if (command >= CmRecent && command < CmRecent + DeskSettings::kRecent) {
    return OpenRecent(command - CmRecent);
  }
  switch (command) {
    case CmOpen:
      return FileOpen();
    case CmClose:
      return FileClose();
    case CmSaveAs:
      FileSaveAs();
      return frame->CloseIfAsked();
    case CmSetupPlotter:
      client->EditPort();
      return SaveSettings();
    case CmPlot:
      client->Plot();
      // A plot that ended early may have left a line to resume from.
      UpdateCommands();
      return frame->CloseIfAsked();
    case CmResume:
      client->Resume();
      UpdateCommands();
      return frame->CloseIfAsked();
    case CmEstimate:
      client->Estimate();
      return frame->CloseIfAsked();
    case CmPaper:
      client->EditPaper();
      SaveSettings();
      return UpdateCommands();  // the drawing is read again with the new paper
    case CmPlacement:
      client->EditPlacement();
      SaveSettings();
      return UpdateCommands();
    case CmAbout:
      return About();
    case CmZoomIn:
      return client->ZoomBy(PlotWindow::kZoomStep);
    case CmZoomOut:
      return client->ZoomBy(1 / PlotWindow::kZoomStep);
    case CmFitView:
      return client->FitView();
    case CmPenUp:
      return client->ShowPenUp(frame->Action(CmPenUp)->isChecked());
    case CmExit:
      frame->close();
      return;
  }
}

void PlotterApp::FileOpen() {
  ui::SetStartFolder(state.folder);
  const std::optional<QString> chosen = ui::OpenFileName(frame.get());
  if (!chosen) return;  // the drawing, the picture and the caption stay
  state.folder = QFileInfo(*chosen).absolutePath();
  ShowFile(&*chosen);
}

void PlotterApp::OpenRecent(int index) {
  if (index >= state.recent.size()) return;
  // A copy, because a finished reading moves the entries of the list.
  const QString name = state.recent[index];
  ShowFile(&name);
}

void PlotterApp::FileClose() {
  fileName.clear();
  ShowFile(nullptr);
}

void PlotterApp::FileSaveAs() {
  if (fileName.isEmpty()) return;
  const std::optional<QString> chosen = ui::SaveFileName(frame.get(), ProposedSaveName(fileName));
  if (chosen) client->Save(*chosen);
}

void PlotterApp::About() {
  PlotterAppAboutDlg about(frame.get());
  about.exec();
}

QString ProposedSaveName(const QString& name) {
  // lastIndexOf gives -1 where there is no separator, so slash + 1 is 0 and the whole name is
  // kept.
  const int slash = std::max(name.lastIndexOf('\\'), name.lastIndexOf('/'));
  // "/home/u/a.b.plt" gives "a"; a name that begins with a dot gives an empty proposal.
  return name.mid(slash + 1).section('.', 0, 0);
}

QString CommandLineFile(const QStringList& arguments) {
  // The first entry is the program itself, so two entries mean one argument.
  return arguments.size() == 2 ? arguments[1] : QString();
}
