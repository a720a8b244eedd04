#pragma once
// Places a dialog's controls at positions given in Windows dialog units. A unit is
// a quarter of the dialog font's average character width across and an eighth of
// its height down; where a Linux font makes a text longer than its place, all
// units grow together, so the arrangement keeps its proportions and nothing is
// clipped.

#include <QRect>
#include <vector>

class QWidget;

class DialogUnits {
 public:
  explicit DialogUnits(QWidget* dialog);

  // x, y, width, height in dialog units. A control without a size keeps its own.
  QWidget* Place(QWidget* control, int x, int y, int cx = 0, int cy = 0);
  // Sets every control's geometry and the dialog's fixed size (cx x cy units).
  void Apply(int cx, int cy);

  double UnitX() const { return unitX; }
  double UnitY() const { return unitY; }

 private:
  struct Item {
    QWidget* control;
    QRect units;
  };
  QSize Needed(const Item& item) const;

  QWidget* dialog;
  std::vector<Item> items;
  double unitX, unitY;
};
