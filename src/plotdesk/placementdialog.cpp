#include "plotdesk/placementdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "plotdesk/dialogunits.h"
#include "plotdesk/plotwindow.h"
#include "plotting/drawings.h"

namespace {

struct Choice {
  int id;
  Placement mode;
  const char* text;
};

const Choice kChoices[] = {
    {PlacementDialog::IdCentre, Placement::Centre, "Начало координат в центре листа"},
    {PlacementDialog::IdCorner, Placement::Corner, "Начало координат в углу рабочего поля"},
    {PlacementDialog::IdFit, Placement::Fit, "Вписать в рабочее поле"},
};

}  // namespace

PlacementDialog::PlacementDialog(QWidget* parent, Placement* p, bool* o)
    : QDialog(parent), placement(p), optimise(o), modes(new QButtonGroup(this)) {
  setWindowTitle("Положение чертежа");
  DialogUnits du(this);

  // Created in the tab order: OK, Отмена, the modes.
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  du.Place(ok, 176, 4, 52, 16);
  auto* cancel = new QPushButton("Отмена", this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  du.Place(cancel, 176, 24, 52, 16);

  du.Place(new QGroupBox("Чертёж HPGL", this), 4, 0, 164, 52);
  int y = 12;
  for (const Choice& c : kChoices) {
    auto* radio = new QRadioButton(c.text, this);
    modes->addButton(radio, c.id);
    radio->setChecked(c.mode == *placement);
    du.Place(radio, 12, y, 152, 12);
    y += 12;
  }
  if (!optimise) {
    du.Apply(232, 56);
    return;
  }
  optimiseBox = new QCheckBox("Оптимизировать порядок черчения", this);
  optimiseBox->setChecked(*optimise);
  du.Place(optimiseBox, 8, 56, 164, 12);
  du.Apply(232, 72);
}

QAbstractButton* PlacementDialog::Button(int id) const {
  return id == IdOptimise ? optimiseBox : modes->button(id);
}

void PlacementDialog::accept() {
  for (const Choice& c : kChoices) {
    if (Button(c.id)->isChecked()) *placement = c.mode;
  }
  if (optimise) *optimise = optimiseBox->isChecked();
  QDialog::accept();
}

void PlotWindow::EditPlacement() {
  PlacementDialog dialog(this, &placement, &optimise);
  if (dialog.exec() != QDialog::Accepted) return;
  if (auto* hpgl = dynamic_cast<DrawingHPGL*>(drawing.get())) Place(*hpgl, placement, paper);
  PaperChanged();
  update();
}
