#include <QApplication>

#include "plotdesk/icons.h"
#include "plotdesk/plotterapp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(PlotterApp::kName);
  QApplication::setWindowIcon(Icons::Icon("1001"));
  // Exactly one argument names the drawing to load; any other count loads none.
  const QStringList args = QApplication::arguments();
  PlotterApp plotter(args.size() == 2 ? args[1] : QString());
  plotter.InitMainWindow();
  return app.exec();
}
