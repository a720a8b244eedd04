#pragma once
// "О программе...": the program's name, version and legal notice, read from the
// version block that the build puts into the program.

#include <QDialog>

#include "plotdesk/versioninfo.h"

class QLabel;

class PlotterAppAboutDlg : public QDialog {
  Q_OBJECT
 public:
  enum Control { IdVersion = 22001, IdLegal = 22002, IdSpecial = 22003, IdReadme = 22004 };

  explicit PlotterAppAboutDlg(QWidget* parent, const QString& module = VersionInfo::ModuleFile());

  QLabel* Text(int id) const;
  // The README that the package installs beside the program: share/doc/cm6470
  // under the prefix the program runs from (/usr, /usr/local).
  static QString ReadmePath();

 private:
  void SetupWindow(const QString& module);
};
