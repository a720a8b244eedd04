#pragma once
// "Размер бумаги": the sheet's size and its margins, checked on OK.

#include <QDialog>

#include "plotting/geometry.h"

class QButtonGroup;
class QLineEdit;
class QRadioButton;

class PaperSetupDialog : public QDialog {
  Q_OBJECT
 public:
  enum Control {
    IdWidth = 23001,
    IdHeight = 23002,
    IdA4Lying = 23004,
    IdA4Upright = 23005,
    IdA3Lying = 23006,
    IdFree = 23007,
    IdLeft = 23008,
    IdRight = 23009,
    IdTop = 23010,
    IdBottom = 23011,
  };

  PaperSetupDialog(QWidget* parent, Paper* paper);

  QRadioButton* Radio(int id) const;
  QLineEdit* Edit(int id) const;

 public slots:
  // Checks the entries in order; stores them and closes only when all pass.
  void accept() override;

 private:
  void SetupWindow();
  double Read(int id) const;

  Paper* paper;
  QButtonGroup* sizes;
};

// The paper dialog's number reading: C rules whatever the locale (12,5 reads 12).
double ReadNumber(const QString& text);
// "%.1f" whatever the locale.
QString FormatTenths(double value);
