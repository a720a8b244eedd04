// Saves pictures of plotdesk's windows, for the README and for looking at the
// dialogs' layout without a desktop (QT_QPA_PLATFORM=offscreen).
//   plotdesk_screenshot DRAWING OUT.png [DIALOGS-PREFIX]
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>

#include "plotdesk/aboutdialog.h"
#include "plotdesk/icons.h"
#include "plotdesk/papersetupdialog.h"
#include "plotdesk/plotterapp.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/serialsetupdialog.h"

namespace {

bool Save(QWidget& w, const QString& name, PlotWindow* client = nullptr) {
  w.show();
  QApplication::processEvents();
  // The picture is drawn on the worker once the window shows.
  while (client && client->Busy()) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::processEvents();
  if (w.grab().save(name)) return true;
  std::fprintf(stderr, "plotdesk_screenshot: cannot write %s\n", qPrintable(name));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(Icons::Icon("1001"));
  const QStringList args = QApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: plotdesk_screenshot DRAWING OUT.png [DIALOGS-PREFIX]\n");
    return 2;
  }
  PlotterApp plotter(args[1]);
  plotter.InitMainWindow();
  plotter.Client()->Settle();
  if (plotter.FileName().isEmpty()) return 1;  // the drawing could not be opened
  plotter.Frame()->resize(800, 600);
  bool ok = Save(*plotter.Frame(), args[2], plotter.Client());
  if (args.size() > 3) {
    PaperSetupDialog paper(plotter.Frame(), &plotter.Client()->paper);
    SerialSetupDialog serial(plotter.Frame(), &plotter.Client()->serial);
    PlotterAppAboutDlg about(plotter.Frame());
    ok = Save(paper, args[3] + "paper.png") && ok;
    ok = Save(serial, args[3] + "serial.png") && ok;
    ok = Save(about, args[3] + "about.png") && ok;
  }
  return ok ? 0 : 1;
}
