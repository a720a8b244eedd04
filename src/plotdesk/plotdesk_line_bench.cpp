// Plots a drawing through "Начертить" as the user starts it, on the port that
// CM6470_COM2 names (the emulator's), and prints how long the plot took:
//   plotdesk_line_bench drawing.plt
// The dialog runs by itself to the plotter's last reply; the program's status is
// 0 when no message box came up.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "plotdesk/plotwindow.h"
#include "plotdesk/testsupport.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: plotdesk_line_bench drawing\n");
    return 2;
  }
  PlotWindow window;
  window.SetDrawingFile(QString::fromLocal8Bit(argv[1]));
  // On screen as the user has it: the picture then follows the plot's progress.
  window.resize(1200, 900);
  window.show();
  window.grab();
  MessageCapture messages;
  QElapsedTimer timer;
  timer.start();
  window.Plot();
  const double seconds = timer.nsecsElapsed() / 1e9;
  for (const QString& text : messages.texts) std::fprintf(stderr, "%s\n", qPrintable(text));
  std::printf("plotted in %.3f s\n", seconds);
  return messages.texts.isEmpty() ? 0 : 1;
}
