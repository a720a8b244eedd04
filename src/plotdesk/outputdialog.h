#pragma once
// "Вывод чертежа": moves an output run on from ticks of a few elements each, so
// that the window stays responsive, and lets the user break off with its one
// button, "Прервать" (also Enter, Esc and the close command).
//
// A tick that leaves the plotter busy waits for the plotter's reply (WakeOn) and
// takes it as soon as it comes, not at the next timer tick: the line stays as
// busy as plotline keeps it. A file is always ready: its ticks follow one another
// for a short slice of time, and the next slice comes at the next turn of the
// event loop.

#include <QDialog>
#include <QTimer>
#include <functional>

class OutputRun;
class PlotIndicator;
class QIODevice;
class QLabel;
class QPushButton;

class OutputDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kIndicatorId = 22101;
  static constexpr int kElementsPerTick = 20;
  // The next tick when the plotter is busy and nothing wakes the dialog sooner.
  static constexpr int kTickMs = 10;
  // How long one turn of the event loop ticks on while a file is written.
  static constexpr int kSliceMs = 10;
  // End codes: the drawing went out whole (Accepted), the user broke off
  // (Rejected), or the destination was lost for good (a line, a file).
  enum { Lost = 2 };

  // The run is not owned; its drawing stands on its first element. Breaking off
  // only ends the dialog: the caller breaks off the run.
  OutputDialog(QWidget* parent, OutputRun& run);

  // While the plotter is busy, the next tick comes as soon as device (the
  // plotter's line, not owned) has bytes for the run; while it is ready, at once.
  void WakeOn(QIODevice* device);

  // One tick: at most kElementsPerTick elements while the plotter is ready; then
  // the next tick at once, or when the plotter answers.
  void Tick();
  OutputRun& Run() const { return run; }

  // The drawing ran out and the plotter was closed.
  bool Done() const;
  PlotIndicator* Indicator() const { return indicator; }
  QPushButton* BreakButton() const { return breakButton; }

  // Called after every tick, for a caller that shows how far the output is.
  void OnTick(std::function<void()> f) { onTick = std::move(f); }
  // The line under the indicator: the percent done and the time left.
  void ShowProgress(const QString& text);
  QLabel* Progress() const { return progress; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void AwaitPlotter();
  // The timer's turn: one tick, or for a file ticks for up to kSliceMs.
  void Turn();

  PlotIndicator* indicator;
  QLabel* progress;
  std::function<void()> onTick;
  OutputRun& run;
  bool started = false;
  QPushButton* breakButton;
  QTimer timer;
  bool awaiting = false;  // the last tick left the plotter busy
  bool line = false;      // WakeOn was given a device
};
