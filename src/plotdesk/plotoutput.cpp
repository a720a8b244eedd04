// Output of the drawing to the plotter and to .647 files, through the output dialog.
#include <sys/stat.h>

#include <QFile>
#include <memory>

#include "plotdesk/messages.h"
#include "plotdesk/outputdialog.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/qtserialport.h"
#include "plotting/drawings.h"
#include "plotting/optimiseddrawing6470.h"
#include "plotting/outputrun.h"
#include "plotting/serialstream6470.h"
#include "plotting/streams.h"

namespace {

// The drawing in an order with less pen-up travel; null after a notice when it is
// too large to hold, the drawing rewound to go out as it is.
std::unique_ptr<OptimisedDrawing6470> Optimised(QWidget* owner, Drawing& drawing, const Paper& paper) {
  auto optimised = std::make_unique<OptimisedDrawing6470>(drawing, paper, Coord(0, 0));
  drawing.Rewind();
  if (optimised->Held()) return optimised;
  ui::MessageBox(owner, "Чертеж слишком велик для оптимизации: порядок файла сохранен",
                 "Вывод чертежа");
  return nullptr;
}

}  // namespace

int PlotWindow::Output(Stream6470& os, OutputRun::Destination destination, QIODevice* line) {
  const DrawingLease sending(*this);  // repaints meanwhile must not rewind it
  drawing->Rewind();
  std::unique_ptr<OptimisedDrawing6470> optimised;
  if (optimise) optimised = Optimised(this, *drawing, paper);
  OutputRun run(optimised ? *optimised : *drawing, os, {paper, Coord(0, 0), destination});
  int code;
  {
    OutputDialog dialog(this, run);
    dialog.WakeOn(line);
    code = dialog.exec();
  }
  // Broken off by the user: the closing line goes out, and nobody waits for it.
  run.BreakOff();
  return code;
}

void PlotWindow::Plot() {
  if (!Settle()) return;
  auto port = std::make_unique<DeskSerialPort>();
  DeskSerialPort& line = *port;
  SerialStream6470 os(serial, std::move(port));
  // A port that is not there would leave the dialog waiting for a plotter that
  // can never answer: say so instead.
  if (os.Failed()) {
    ui::MessageBox(this, QString("Не удалось открыть порт ") + os.Port().Error(), "Ошибка");
    return;
  }
  int code = Output(os, OutputRun::Destination::Plotter, line.Device());
  if (code == OutputDialog::Lost) {
    ui::MessageBox(this, QString("Связь с плоттером потеряна: ") + os.Port().Error(), "Ошибка");
  }
}

namespace {

// Both names lead to one file (the same device and inode: another path, a link).
bool SameFile(const QString& a, const QString& b) {
  struct stat sa, sb;
  return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
         ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

int PlotWindow::Save(const QString& name) {
  if (!Settle()) return 0;
  // Creating the output would empty the file the drawing is being read from.
  if (SameFile(name, fileName)) {
    ui::MessageBox(this, "Ошибка: выходной файл `" + name + "' совпадает с входным",
                   "Ошибка записи");
    return 0;
  }
  OutStreamFile file(QFile::encodeName(name).constData());
  FileStream6470 os(file);
  if (!file) {
    ui::MessageBox(this, "Ошибка создания файла", "Ошибка записи");
    return 0;
  }
  int code = Output(os, OutputRun::Destination::File, nullptr);
  // The plotter's closing line may be the first write to fail, and the file's
  // last bytes go out only now.
  if (!file.Close() || code == OutputDialog::Lost) {
    ui::MessageBox(this, "Ошибка записи файла `" + name + "'", "Ошибка записи");
  }
  return code;
}
