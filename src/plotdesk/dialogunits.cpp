/*
 * Turns rectangles in dialog units into pixel geometry. The constructor derives a starting scale
 * from the dialog's font, Place only records controls, and Apply raises the scale until the
 * recorded texts fit, then moves everything at once. The font must be set before construction,
 * since it is measured there once. Controls are held as plain pointers and must still exist when
 * Apply runs.
 */
#include "plotdesk/dialogunits.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>

DialogUnits::DialogUnits(QWidget* d) : dialog(d) {
  // Windows takes the average width from the alphabet in both cases.
  const QFontMetrics fm(dialog->font());
  // Integer rounding to the nearest pixel over 52 letters: an advance of 390 gives 15, then 16 / 2
  // = 8.
  const int average =
      (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  unitX = average / 4.0;
  unitY = fm.height() / 8.0;
}

QWidget* DialogUnits::Place(QWidget* control, int x, int y, int cx, int cy) {
  items.push_back({control, QRect(x, y, cx, cy)});
  return control;
}

// The space a control needs to show its text whole.
QSize DialogUnits::Needed(const Item& item) const {
  QWidget* w = item.control;
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    const QFontMetrics fm(box->font());
    return QSize(fm.horizontalAdvance(box->title()) + 2 * fm.height(), fm.height());
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    const QFontMetrics fm(edit->font());
    // The dialogs' edits take at most five characters.
    return QSize(fm.horizontalAdvance("00000") + 10, edit->minimumSizeHint().height());
  }
  if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
    return QSize(0, 0);  // its height follows from the width; see Apply
  }
  return w->sizeHint();
}

void DialogUnits::Apply(int cx, int cy) {
  double sx = unitX, sy = unitY;
  for (const Item& item : items) {
    // Skipping these avoids a division by zero below.
    if (item.units.width() <= 0 || item.units.height() <= 0) continue;
    const QSize need = Needed(item);
    // The neediest control sets the scale for all: 90 pixels in 40 units raises sx to 2.25.
    sx = std::max(sx, need.width() / double(item.units.width()));
    sy = std::max(sy, need.height() / double(item.units.height()));
  }
  // Wrapped labels wait for a second pass because their height depends on the final sx.
  for (const Item& item : items) {
    auto* label = qobject_cast<QLabel*>(item.control);
    if (!label || !label->wordWrap() || item.units.height() <= 0) continue;
    const int width = int(std::lround(item.units.width() * sx));
    sy = std::max(sy, label->heightForWidth(width) / double(item.units.height()));
  }
  unitX = sx;
  unitY = sy;
  for (const Item& item : items) {
    const QRect& u = item.units;
    QSize size(int(std::lround(u.width() * sx)), int(std::lround(u.height() * sy)));
    // Without a width, a given height is ignored too.
    if (u.width() <= 0) size = item.control->sizeHint();
    item.control->setGeometry(int(std::lround(u.x() * sx)), int(std::lround(u.y() * sy)),
                              size.width(), size.height());
  }
  dialog->setFixedSize(int(std::lround(cx * sx)), int(std::lround(cy * sy)));
}
