#include <QApplication>

#include "hpgl/hpgl.h"
#include "plotdesk/icons.h"
#include "plotdesk/plotterapp.h"
#include "plotdesk/qttranslation.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(PlotterApp::kName);
  QApplication::setWindowIcon(Icons::Icon("1001"));
  QtTranslation qtTexts;
  PlotterApp plotter(CommandLineFile(QApplication::arguments()), DeskSettings::DefaultPath());
  plotter.InitMainWindow();
  // Whatever state the caller asked for, the window starts in its normal size.
  plotter.Frame()->showNormal();
  const int status = app.exec();
  finish_hpgl_log();
  return status;
}
