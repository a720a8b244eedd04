#pragma once
// "Вывод чертежа": feeds a drawing to a plotter from timer ticks of a few elements
// each, so that the window stays responsive, and lets the user break off with its
// one button, "Прервать" (also Enter, Esc and the close command).

#include <QDialog>
#include <QTimer>

class Drawing;
class OutStream;
class Plotter;
class PlotIndicator;
class QPushButton;

class OutputDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kIndicatorId = 22101;
  static constexpr int kElementsPerTick = 20;
  static constexpr int kTickMs = 10;
  // End codes: the drawing went out whole (Accepted), the user broke off
  // (Rejected), or the destination was lost for good.
  enum { Lost = 2 };

  // The drawing has been rewound. watch, when given, is the stream under the
  // plotter: once it has failed for good the dialog ends with Lost instead of
  // waiting for a readiness that cannot come.
  OutputDialog(QWidget* parent, Plotter* plotter, Drawing* drawing, OutStream* watch = nullptr);

  // One tick: at most kElementsPerTick elements, each only while the plotter is
  // ready; then the next tick in kTickMs. The first runs once the dialog shows.
  void Tick();

  bool Done() const { return done; }
  PlotIndicator* Indicator() const { return indicator; }
  QPushButton* BreakButton() const { return breakButton; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  PlotIndicator* indicator;
  Plotter* plotter;
  Drawing* drawing;
  OutStream* watch;
  bool done = false;  // the drawing ran out and the plotter was closed
  bool started = false;
  QPushButton* breakButton;
  QTimer timer;
};
