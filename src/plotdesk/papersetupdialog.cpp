/*
 * Lets the user edit a caller's Paper and writes it back only on OK, when the entries pass the
 * check. The constructor places the controls and ends by having them filled from the Paper; OK
 * gathers a size from the chosen preset or the free fields, adds the margins and has the whole
 * checked. Controls are found again by number: radio buttons by their id in the group, edits by an
 * object name made from theirs. Cancel leaves the Paper as it was.
 */
#include "plotdesk/papersetupdialog.h"

#include <locale.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <charconv>
#include <clocale>
#include <cstdlib>

#include "platform/l10n.h"
#include "plotdesk/dialogunits.h"
#include "plotdesk/icons.h"
#include "plotdesk/messages.h"
#include "plotting/papersize.h"

// Reading stops at the first character that cannot belong to a number: "12 mm" gives 12, and an
// empty text gives 0.
double ReadNumber(const QString& text) {
  // Made on the first call and kept for all later ones.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  // The edit's first line, at most 19 characters.
  const QByteArray line = text.section('\n', 0, 0).left(19).toUtf8();
  return strtod_l(line.constData(), nullptr, c);
}

QString FormatTenths(double value) {
  // The longest double has 309 digits before the point; with a sign, the point and one decimal
  // that is 312 characters, so the conversion cannot run out of room.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  // to_chars writes no closing zero, so the length comes from the end pointer.
  return QString::fromLatin1(buf, int(r.ptr - buf));
}

namespace {

QLabel* IconLabel(QWidget* parent, const char* icon) {
  auto* label = new QLabel(parent);
  label->setPixmap(Icons::Pixmap(icon, 32, parent->devicePixelRatioF()));
  return label;
}

}  // namespace

// The Paper is borrowed: it has to outlive the dialog, which writes to it on OK.
PaperSetupDialog::PaperSetupDialog(QWidget* parent, Paper* p)
    : QDialog(parent), paper(p), sizes(new QButtonGroup(this)) {
  setWindowTitle(Tr("Размер бумаги"));
  DialogUnits du(this);

  auto* ok = new QPushButton("&OK", this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(Tr("Отмена"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  du.Place(ok, 128, 8, 56, 16);
  du.Place(cancel, 128, 32, 56, 16);

  du.Place(new QGroupBox(Tr("Размер бумаги"), this), 8, 4, 112, 100);
  struct Preset {
    int id;
    const char* text;
    const char* icon;
  };
  // Listed from top to bottom. The fourth row has y = 76, so its button stands at 80, level with
  // the width and height fields; it has no text and is only 8 wide, ending at 40, before the width
  // field at 44.
  const Preset presets[] = {{IdA4Lying, "  297 x 210", "23081"},
                            {IdA4Upright, "  210 x 297", "23080"},
                            {IdA3Lying, "  420 x 297", "23082"},
                            {IdFree, "", "23084"}};
  int y = 16;
  for (const Preset& preset : presets) {
    du.Place(IconLabel(this, preset.icon), 12, y);
    auto* radio = new QRadioButton(preset.text, this);
    radio->setObjectName(QString::number(preset.id));
    sizes->addButton(radio, preset.id);
    du.Place(radio, 32, y + 4, preset.id == IdFree ? 8 : 60, 12);
    y += 20;
  }

  auto edit = [&](int id, int x, int y) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    // Five characters hold "297.0" exactly; a longer text is cut, so "1000.0" becomes "1000.",
    // which still reads as 1000.
    e->setMaxLength(5);
    du.Place(e, x, y, 28, 12);
    return e;
  };
  QLineEdit* width = edit(IdWidth, 44, 80);
  du.Place(new QLabel("x", this), 74, 82, 8, 8);
  QLineEdit* height = edit(IdHeight, 84, 80);

  du.Place(new QGroupBox(Tr("Отступы"), this), 8, 108, 112, 76);
  struct Margin {
    int id;
    const char* label;
  };
  const Margin margins[] = {
      {IdLeft, Tr("Слева:")}, {IdRight, Tr("Справа:")}, {IdTop, Tr("Сверху:")}, {IdBottom, Tr("Снизу:")}};
  // The margin fields follow the height field in the tab order, each linked behind the one before.
  QWidget* previous = height;
  QWidget::setTabOrder(ok, cancel);
  QWidget::setTabOrder(cancel, Radio(IdA4Lying));
  QWidget::setTabOrder(Radio(IdFree), width);
  QWidget::setTabOrder(width, height);
  y = 120;
  for (const Margin& margin : margins) {
    auto* label = new QLabel(margin.label, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    du.Place(label, 12, y, 28, 12);
    QLineEdit* e = edit(margin.id, 44, y);
    du.Place(new QLabel(Tr("мм"), this), 76, y + 2, 16, 8);
    QWidget::setTabOrder(previous, e);
    previous = e;
    y += 16;
  }
  du.Apply(193, 192);
  // Looks the controls up by number, so it has to come after all of them are created.
  SetupWindow();
}

QRadioButton* PaperSetupDialog::Radio(int id) const {
  return static_cast<QRadioButton*>(sizes->button(id));
}

// Preset buttons carry numeric object names too; the type asked for keeps them out.
QLineEdit* PaperSetupDialog::Edit(int id) const {
  return findChild<QLineEdit*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void PaperSetupDialog::SetupWindow() {
  const double W = paper->Size.x, H = paper->Size.y;
  // An exclusive group refuses to have no button checked.
  sizes->setExclusive(false);
  for (QAbstractButton* b : sizes->buttons()) b->setChecked(false);
  // Only an exact match picks a preset: 297 x 420 has none and falls to the free size.
  int checked = IdFree;
  if (W == 210 && H == 297) {
    checked = IdA4Upright;
  } else if (W == 297 && H == 210) {
    checked = IdA4Lying;
  } else if (W == 420 && H == 297) {
    checked = IdA3Lying;
  }
  Radio(checked)->setChecked(true);
  sizes->setExclusive(true);

  Edit(IdWidth)->setText(FormatTenths(W));
  Edit(IdHeight)->setText(FormatTenths(H));
  Edit(IdLeft)->setText(FormatTenths(paper->MLeft));
  Edit(IdRight)->setText(FormatTenths(paper->MRight));
  Edit(IdTop)->setText(FormatTenths(paper->MTop));
  Edit(IdBottom)->setText(FormatTenths(paper->MBottom));
}

double PaperSetupDialog::Read(int id) const { return ReadNumber(Edit(id)->text()); }

// A preset wins over whatever the size fields say: with 210 x 297 chosen, a typed width of 300 is
// ignored. The margins are read from their fields in either case.
void PaperSetupDialog::accept() {
  double W = paper->Size.x, H = paper->Size.y;
  if (Radio(IdA4Upright)->isChecked()) {
    W = 210, H = 297;
  } else if (Radio(IdA4Lying)->isChecked()) {
    W = 297, H = 210;
  } else if (Radio(IdA3Lying)->isChecked()) {
    W = 420, H = 297;
  } else {
    W = Read(IdWidth);
    H = Read(IdHeight);
  }
  const PaperSize size{W, H, Read(IdLeft), Read(IdRight), Read(IdTop), Read(IdBottom)};
  // Returning without the base accept keeps the dialog open with the entries as typed, and the
  // Paper untouched.
  if (const PaperFault fault = CheckPaper(size); fault != PaperFault::None) {
    ui::MessageBox(this, Tr(PaperFaultText(fault)), Tr("Ошибка"));
    return;
  }
  *paper = MakePaper(size);
  QDialog::accept();
}
