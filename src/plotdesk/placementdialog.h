#pragma once
// "Положение чертежа": where an HPGL drawing lands on the sheet. The mode is kept
// by the window for the picture, plotting and saving alike; .647 drawings are in
// plotter steps already and never move. Beside it, whether plotting and saving
// reorder the strokes for less pen-up travel (the picture stays the same).

#include <QDialog>

#include "plotting/placement.h"

class QAbstractButton;
class QButtonGroup;

class PlacementDialog : public QDialog {
  Q_OBJECT
 public:
  enum Control {
    IdCentre = 22402,
    IdCorner = 22403,
    IdFit = 22404,
    IdOptimise = 22405,
    IdExtended = 22406,
  };

  // optimise and extended (read HPGL with the HP-GL/2 additions, plotline -x),
  // when given, get their check boxes.
  PlacementDialog(QWidget* parent, Placement* placement, bool* optimise = nullptr,
                  bool* extended = nullptr);

  QAbstractButton* Button(int id) const;

 public slots:
  void accept() override;

 private:
  Placement* placement;
  bool* optimise;
  bool* extended;
  QButtonGroup* modes;
  QAbstractButton* optimiseBox = nullptr;
  QAbstractButton* extendedBox = nullptr;
};
