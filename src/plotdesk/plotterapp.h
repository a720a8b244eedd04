#pragma once
// The application's state and commands: the current drawing file's name and the
// main window, a frame with menu, toolbar and status bar around a PlotWindow.

#include <QMainWindow>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <map>
#include <memory>

#include "platform/l10n.h"
#include "plotdesk/desksettings.h"

class PlotWindow;
class PlotterApp;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QToolButton;
class QToolBar;

class MainFrame : public QMainWindow {
  Q_OBJECT
 public:
  MainFrame(PlotterApp& app, PlotWindow* client);

  QAction* Action(int command) const;
  QToolButton* ToolButton(int command) const;
  QToolBar* ToolBar() const { return toolBar; }
  // The status bar's report of the client's work (PlotWindow::Progress) with its
  // "Прервать" button; hidden while there is none.
  void ShowWork(int work, qint64 done, qint64 total);
  QPushButton* BreakOffButton() const { return breakOff; }
  QProgressBar* WorkBar() const { return workBar; }
  QLabel* WorkLabel() const { return workLabel; }
  // Closes the window when a close was asked for while an output was prepared.
  void CloseIfAsked();
  // The "Файл" menu's last drawings, numbered from 1.
  void ShowRecent(const QStringList& names);
  // The drawing's size in the status bar; hidden for an empty size.
  void ShowDrawnSize(QSizeF mm);
  QLabel* DrawnSizeLabel() const { return drawnSize; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* AddCommand(QMenu* menu, int command, const QString& text);
  void BuildMenu();
  void SetShortcuts();
  void BuildToolBar();
  void BuildWorkReport(PlotWindow* client);
  void ShowHint(QAction* action);
  bool StepPopup(QMenu* from, int step);

  PlotterApp& app;
  QToolBar* toolBar = nullptr;
  // The popups in menu-bar order; the last one, "Помощь", stands in helpBar.
  QList<QMenu*> popups;
  QMenuBar* helpBar = nullptr;
  std::map<int, QAction*> actions;
  QAction* recentGap = nullptr;  // the separator above the recent files
  QLabel* drawnSize = nullptr;
  QLabel* workLabel = nullptr;
  QProgressBar* workBar = nullptr;
  QPushButton* breakOff = nullptr;
  bool closeAsked = false;
};

class PlotterApp : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kName = N_("Драйвер плоттера СМ-6470");

  // file: the drawing named on the command line, or empty. settingsFile: where
  // the settings are kept between runs; empty keeps none.
  explicit PlotterApp(const QString& file = QString(), const QString& settingsFile = QString());
  ~PlotterApp() override;

  // Builds the main window and loads the command line's drawing.
  void InitMainWindow();

  // Applies a file name (or, given none, the one already recorded): loads it,
  // sets the caption and the commands.
  void ShowFile(const QString* name);
  void Execute(int command);
  bool CommandEnabled(int command) const;
  void UpdateCommands();

  const QString& FileName() const { return fileName; }
  MainFrame* Frame() const { return frame.get(); }
  PlotWindow* Client() const { return client; }

  // The caption for a file name: the name itself, or its last 37 characters after
  // "..." when it is longer than 40.
  static QString Caption(const QString& name);

  // The settings as they are now, and writing them to the settings file.
  DeskState State() const;
  void SaveSettings();
  const QStringList& Recent() const { return state.recent; }

 private:
  void FileOpen();
  void FileClose();
  void FileSaveAs();
  void About();
  void OpenRecent(int index);
  void ApplySettings();
  // The end of a reading the client started: a failure is reported and closes the file.
  void DrawingRead(int end, int error);

  QString fileName;  // empty while no drawing is loaded
  DeskSettings settings;
  DeskState state;  // the window, the folder and the recent files; the rest is the client's
  PlotWindow* client = nullptr;
  std::unique_ptr<MainFrame> frame;
};

// The drawing that a command line names: its only argument; none for any other count.
QString CommandLineFile(const QStringList& arguments);

// The Save As dialog's proposal: the name after its last "\" or "/", cut at its
// first ".".
QString ProposedSaveName(const QString& name);
