// Output of the drawing to the plotter and to .647 files. Until the output dialog
// is in place both commands say so and do nothing.
#include "plotdesk/messages.h"
#include "plotdesk/plotwindow.h"

namespace {
constexpr const char* kNoOutput = "Вывод чертежа в этой версии программы не выполняется.";
}

void PlotWindow::Plot() {
  if (!drawing) return;
  ui::MessageBox(this, kNoOutput, "Ошибка");
}

int PlotWindow::Save(const QString&) {
  if (!drawing) return 0;
  ui::MessageBox(this, kNoOutput, "Ошибка записи");
  return 0;
}
