#pragma once
// "Положение чертежа": where an HPGL or SVG drawing lands on the sheet. The mode is
// kept by the window for the picture, plotting and saving alike; .647 drawings are
// in plotter steps already and never move. Beside it, whether plotting and saving
// reorder the strokes for less pen-up travel (the picture stays the same), how
// HPGL is read, the plotter's mechanics, and an SVG drawing's pens.

#include <QDialog>

#include "plotting/motionmodel.h"
#include "plotting/placement.h"

class QAbstractButton;
class QButtonGroup;
class QDoubleSpinBox;
class QLineEdit;

class PlacementDialog : public QDialog {
  Q_OBJECT
 public:
  enum Control {
    IdCentre = 22402,
    IdCorner = 22403,
    IdFit = 22404,
    IdOptimise = 22405,
    IdExtended = 22406,
    IdMotion = 22407,
    IdTolerance = 22408,
    IdPens = 22409,
  };

  // optimise and extended (read HPGL with the HP-GL/2 additions, plotline -x),
  // when given, get their check boxes.
  // motion, when given, gets an edit of the plotter's mechanics in the text
  // plotline -M reads, for the time a plot takes.
  // tolerance (mm, plotline -T), when given with optimise, gets its field under
  // optimise's check box.
  // pens, when given, gets an edit of an SVG drawing's pens in the text plotline
  // -P reads; OK refuses a text that gives no pens.
  PlacementDialog(QWidget* parent, Placement* placement, bool* optimise = nullptr,
                  bool* extended = nullptr, MotionParams* motion = nullptr,
                  double* tolerance = nullptr, QString* pens = nullptr);

  QAbstractButton* Button(int id) const;
  QLineEdit* MotionEdit() const { return motionEdit; }
  QLineEdit* PensEdit() const { return pensEdit; }
  QDoubleSpinBox* ToleranceField() const { return toleranceField; }

 public slots:
  void accept() override;

 private:
  Placement* placement;
  bool* optimise;
  bool* extended;
  MotionParams* motion;
  double* tolerance;
  QString* pens;
  QButtonGroup* modes;
  QDoubleSpinBox* toleranceField = nullptr;
  QLineEdit* motionEdit = nullptr;
  QLineEdit* pensEdit = nullptr;
  QAbstractButton* optimiseBox = nullptr;
  QAbstractButton* extendedBox = nullptr;
};
