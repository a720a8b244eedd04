#include "plotdesk/outputdialog.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "platform/l10n.h"
#include "plotdesk/dialogunits.h"
#include "plotdesk/plotindicator.h"
#include "plotting/outputrun.h"

OutputDialog::OutputDialog(QWidget* parent, OutputRun& run)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      indicator(new PlotIndicator(this, kIndicatorId)),
      progress(new QLabel(this)),
      run(run),
      breakButton(new QPushButton(Tr("Прервать"), this)) {
  setWindowTitle(Tr("Вывод чертежа"));
  DialogUnits du(this);
  // The one button is both default and cancel: Enter, Esc and the close command
  // break off like a click.
  breakButton->setDefault(true);
  breakButton->setFocus();
  connect(breakButton, &QPushButton::clicked, this, &QDialog::reject);
  du.Place(breakButton, 52, 48, 96, 16);
  du.Place(indicator, 12, 16, 176, 16);
  progress->setAlignment(Qt::AlignCenter);
  du.Place(progress, 12, 34, 176, 10);
  du.Apply(200, 76);
  if (parent) {
    const QPoint at(int(std::lround(20 * du.UnitX())), int(std::lround(20 * du.UnitY())));
    move(parent->mapToGlobal(at));
  }

  timer.setSingleShot(true);
  connect(&timer, &QTimer::timeout, this, &OutputDialog::Turn);
  connect(this, &QDialog::finished, this, [this] {
    timer.stop();
    awaiting = false;
  });
}

// Queued: the port also announces bytes from inside a tick, while the run reads.
void OutputDialog::WakeOn(QIODevice* device) {
  if (!device) return;
  line = true;
  connect(
      device, &QIODevice::readyRead, this,
      [this] {
        if (awaiting) Tick();
      },
      Qt::QueuedConnection);
}

bool OutputDialog::Done() const { return run.Replayed(); }

void OutputDialog::ShowProgress(const QString& text) {
  if (progress->text() != text) progress->setText(text);
}

void OutputDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started) return;
  started = true;
  // Posted rather than run: the first tick comes once the dialog's own event loop
  // has shown it.
  QMetaObject::invokeMethod(this, &OutputDialog::Turn, Qt::QueuedConnection);
}

void OutputDialog::Turn() {
  QElapsedTimer slice;
  slice.start();
  // A tick that goes on sets the timer again; one that ends the dialog stops it.
  do Tick();
  while (!line && timer.isActive() && slice.elapsed() < kSliceMs);
}

void OutputDialog::Tick() {
  timer.stop();
  awaiting = false;
  const unsigned long before = run.Elements();
  const OutputRun::Status status = run.Step(kElementsPerTick);
  for (unsigned long n = before; n < run.Elements(); ++n) indicator->Step();
  if (onTick) onTick();
  switch (status) {
    case OutputRun::Status::Running:
      // A plotter that is ready for more has nothing on its line: it would idle
      // until a later tick. A file is ready at once, always.
      timer.start(0);
      break;
    case OutputRun::Status::Waiting:
      AwaitPlotter();
      break;
    case OutputRun::Status::Done:
      QDialog::done(Accepted);
      break;
    case OutputRun::Status::BrokenOff:
      QDialog::done(Rejected);
      break;
    case OutputRun::Status::LineLost:
    case OutputRun::Status::WriteFailed:
      QDialog::done(Lost);
      break;
  }
}

// The reply wakes the dialog; the timer still comes, for a line that nothing
// wakes on and for bytes taken in while no tick was waiting for them.
void OutputDialog::AwaitPlotter() {
  awaiting = true;
  timer.start(kTickMs);
}
