/*
 * Shows the drawing settings in one dialog and stores them through the caller's pointers on OK.
 * The constructor stacks a row for each optional setting whose pointer is given, so one dialog
 * serves callers with few or many settings. On OK both text fields are parsed before anything is
 * stored, so a refused entry changes no setting. PlotWindow runs the dialog on its own members and
 * then applies the result.
 */
#include "plotdesk/placementdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/l10n.h"
#include "plotdesk/dialogunits.h"
#include "plotdesk/messages.h"
#include "plotdesk/plotwindow.h"
#include "plotting/tolerance.h"
#include "svg/svgpens.h"

namespace {

// Ties a radio button's id to the mode it stands for and to its untranslated text.
struct Choice {
  int id;
  Placement mode;
  const char* text;
};

// The constructor makes the buttons from this table and accept finds the chosen mode through it,
// so the two cannot disagree. N_ only marks the texts; Tr translates them when the dialog is
// built. The three rows, at 12, 24 and 36, end at 48, inside the group box's 52.
const Choice kChoices[] = {
    {PlacementDialog::IdCentre, Placement::Centre, N_("Начало координат в центре листа")},
    {PlacementDialog::IdCorner, Placement::Corner, N_("Начало координат в углу рабочего поля")},
    {PlacementDialog::IdFit, Placement::Fit, N_("Вписать в рабочее поле")},
};

}  // namespace

// The placement pointer is required; a null in any other place leaves that row out. The tolerance
// row also needs optimise, since it hangs on that check box. The pointers are borrowed and must
// stay valid until the dialog has closed.
PlacementDialog::PlacementDialog(QWidget* parent, Placement* p, bool* o, bool* x, MotionParams* m,
                                 double* t, QString* pens)
    : QDialog(parent),
      placement(p),
      optimise(o),
      extended(x),
      motion(m),
      tolerance(t),
      pens(pens),
      modes(new QButtonGroup(this)) {
  setWindowTitle(Tr("Положение чертежа"));
  DialogUnits du(this);

  // Created in the tab order: OK, Отмена, the modes.
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  du.Place(ok, 176, 4, 52, 16);
  auto* cancel = new QPushButton(Tr("Отмена"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  du.Place(cancel, 176, 24, 52, 16);

  du.Place(new QGroupBox(Tr("Чертёж HPGL или SVG"), this), 4, 0, 164, 52);
  int y = 12;
  for (const Choice& c : kChoices) {
    auto* radio = new QRadioButton(Tr(c.text), this);
    modes->addButton(radio, c.id);
    radio->setChecked(c.mode == *placement);
    du.Place(radio, 12, y, 152, 12);
    y += 12;
  }
  // From here y is the top of the next free row, moved on only by rows that are really made.
  y = 56;
  if (optimise) {
    optimiseBox = new QCheckBox(Tr("Оптимизировать порядок черчения"), this);
    optimiseBox->setChecked(*optimise);
    du.Place(optimiseBox, 8, y, 164, 12);
    y += 12;
    if (tolerance) {
      // 0 draws the same ink; half a plotter step (0.025) is far under a pen's width.
      auto* label = new QLabel(Tr("Допуск упрощения, мм:"), this);
      du.Place(label, 20, y + 2, 100, 10);
      toleranceField = new QDoubleSpinBox(this);
      toleranceField->setObjectName(QString::number(IdTolerance));
      toleranceField->setRange(0, kMaxToleranceMm);
      // Set before the value, which the field rounds to its decimals: with the default two, 0.025
      // could not be held.
      toleranceField->setDecimals(3);
      toleranceField->setSingleStep(0.025);
      toleranceField->setValue(*tolerance);
      // The toggled signal reports later changes only, so the starting state is set by hand.
      toleranceField->setEnabled(*optimise);
      label->setBuddy(toleranceField);
      connect(optimiseBox, &QAbstractButton::toggled, toleranceField, &QWidget::setEnabled);
      du.Place(toleranceField, 120, y, 48, 12);
      y += 14;
    }
  }
  if (extended) {
    extendedBox = new QCheckBox(Tr("Читать HP-GL/2 (заливки, PCL, PE)"), this);
    extendedBox->setChecked(*extended);
    du.Place(extendedBox, 8, y, 164, 12);
    y += 12;
  }
  if (motion) {
    du.Place(new QLabel(QString::fromUtf8(Tr("Механика плоттера (для оценки времени):")), this), 8,
             y + 2, 164, 10);
    y += 12;
    motionEdit = new QLineEdit(QString::fromStdString(FormatMotion(*motion)), this);
    motionEdit->setObjectName(QString::number(IdMotion));
    du.Place(motionEdit, 8, y, 220, 12);
    y += 14;
  }
  if (pens) {
    auto* label = new QLabel(QString::fromUtf8(Tr("Перья чертежа SVG (цвет или слой = перо):")), this);
    du.Place(label, 8, y + 2, 220, 10);
    y += 12;
    pensEdit = new QLineEdit(*pens, this);
    pensEdit->setObjectName(QString::number(IdPens));
    pensEdit->setPlaceholderText(QString::fromUtf8(Tr("#ff0000=2,Контур=1 или only=2,3")));
    label->setBuddy(pensEdit);
    du.Place(pensEdit, 8, y, 220, 12);
    y += 14;
  }
  // With every row present y goes 56, 68, 82, 94, 120, 146, and the dialog is 150 high; with none
  // it stays 56.
  du.Apply(232, y > 56 ? y + 4 : y);
}

// The check boxes are not in the radio group, so they are answered before the group is asked.
QAbstractButton* PlacementDialog::Button(int id) const {
  if (id == IdOptimise) return optimiseBox;
  if (id == IdExtended) return extendedBox;
  return modes->button(id);
}

void PlacementDialog::accept() {
  // Parsed into a local, so a wrong word leaves the caller's motion settings as they were.
  MotionParams m;
  if (motion) {
    const QByteArray text = motionEdit->text().toLatin1();
    const MotionParse parsed = ParseMotion(text.constData(), &m);
    if (!parsed.ok) {
      ui::MessageBox(this,
                     QString::fromUtf8(Tr("Неверный параметр механики плоттера: %1\n"
                                          "Пример: down=100,up=200,accel=2000,lift=0.03,"
                                          "drop=0.03,pen=2,buffer=0"))
                         .arg(QString::fromStdString(parsed.word)),
                     Tr("Ошибка"));
      return;
    }
  }
  // Blanks alone count as empty, which skips the parser and is stored as no pens.
  const QString pensText = pens ? pensEdit->text().trimmed() : QString();
  // Serves only to test the text; what is stored is the trimmed text itself.
  SvgPenChoice choice;
  if (!pensText.isEmpty() && !ParsePenChoice(pensText.toUtf8().constData(), choice)) {
    ui::MessageBox(this,
                   QString::fromUtf8(Tr("Неверное назначение перьев: %1\n"
                                        "Пример: #ff0000=2,Контур=1 или only=2,3"))
                       .arg(pensText),
                   Tr("Ошибка"));
    return;
  }
  // Storing starts here, after the last check that can refuse an entry.
  for (const Choice& c : kChoices) {
    if (Button(c.id)->isChecked()) *placement = c.mode;
  }
  if (pens) *pens = pensText;
  if (optimise) *optimise = optimiseBox->isChecked();
  // The field exists only if both optimise and tolerance were given, so this one test covers both
  // pointers. The value is kept even when optimising is switched off.
  if (toleranceField) *tolerance = toleranceField->value();
  if (extended) *extended = extendedBox->isChecked();
  if (motion) *motion = m;
  QDialog::accept();
}

void PlotWindow::EditPlacement() {
  // A copy, so that the reading mode changes through SetExtended and not behind its back; the
  // other settings are written straight into the window's members.
  bool x = extended;
  PlacementDialog dialog(this, &placement, &optimise, &x, &motion, &tolerance, &pens);
  // After a cancel nothing was stored, so there is nothing to apply.
  if (dialog.exec() != QDialog::Accepted) return;
  // Another reading is another drawing: it is read anew (and measured anew),
  // from what was read of the file, which a FIFO gives only once.
  SetExtended(x);
  SettingsChanged();
  update();
}
