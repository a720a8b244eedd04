#include "plotdesk/outputdialog.h"

#include <QPushButton>
#include <cmath>

#include "plotdesk/dialogunits.h"
#include "plotdesk/plotindicator.h"
#include "plotting/drawings.h"
#include "plotting/plotters.h"
#include "plotting/streams.h"

OutputDialog::OutputDialog(QWidget* parent, Plotter* plotter, Drawing* drawing, OutStream* watch)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      indicator(new PlotIndicator(this, kIndicatorId)),
      plotter(plotter),
      drawing(drawing),
      watch(watch),
      breakButton(new QPushButton("Прервать", this)) {
  setWindowTitle("Вывод чертежа");
  DialogUnits du(this);
  // The one button is both default and cancel: Enter, Esc and the close command
  // break off like a click.
  breakButton->setDefault(true);
  breakButton->setFocus();
  connect(breakButton, &QPushButton::clicked, this, &QDialog::reject);
  du.Place(breakButton, 52, 48, 96, 16);
  du.Place(indicator, 12, 16, 176, 16);
  du.Apply(200, 76);
  if (parent) {
    const QPoint at(int(std::lround(20 * du.UnitX())), int(std::lround(20 * du.UnitY())));
    move(parent->mapToGlobal(at));
  }

  timer.setSingleShot(true);
  connect(&timer, &QTimer::timeout, this, &OutputDialog::Tick);
  connect(this, &QDialog::finished, &timer, &QTimer::stop);
}

void OutputDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started) return;
  started = true;
  // Posted rather than run: the first tick comes once the dialog's own event loop
  // has shown it.
  QMetaObject::invokeMethod(this, &OutputDialog::Tick, Qt::QueuedConnection);
}

void OutputDialog::Tick() {
  timer.stop();
  for (int pass = 0; pass < kElementsPerTick; ++pass) {
    if (!*plotter) {
      if (watch && watch->Failed()) {
        QDialog::done(Lost);
        return;
      }
      break;
    }
    if (done) {
      // The plotter has taken the closing line.
      QDialog::done(Accepted);
      return;
    }
    *drawing >> *plotter;
    if (!++*drawing) {
      plotter->Close();
      done = true;
    }
    indicator->Step();
  }
  timer.start(kTickMs);
}
