#pragma once
// "О программе...": the program's name, version and legal notice, read from the
// version block that the build puts into the program.

#include <QDialog>

#include "plotdesk/versioninfo.h"

class QLabel;

class PlotterAppAboutDlg : public QDialog {
  Q_OBJECT
 public:
  enum Control { IdVersion = 22001, IdLegal = 22002, IdSpecial = 22003 };

  explicit PlotterAppAboutDlg(QWidget* parent, const QString& module = VersionInfo::ModuleFile());

  QLabel* Text(int id) const;

 private:
  void SetupWindow(const QString& module);
};
