/*
 * Builds the about box and fills it from a module's version block. The constructor creates the
 * labels first, naming the ones that are looked up later after their control numbers; SetupWindow
 * then finds them through Text and replaces their wording. A field that the block lacks leaves its
 * label as it was built.
 */
#include "plotdesk/aboutdialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "platform/l10n.h"
#include "plotdesk/dialogunits.h"
#include "plotdesk/icons.h"

namespace {

QLabel* Static(QWidget* parent, const QString& text, Qt::Alignment align, int id = 0) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align | Qt::AlignTop);
  // Without an id the label gets no object name, so Text cannot find it.
  if (id) label->setObjectName(QString::number(id));
  return label;
}

// The static controls that receive a text take up to 255 characters.
void SetText(QLabel* label, const QString& text) { label->setText(text.left(255)); }

}  // namespace

PlotterAppAboutDlg::PlotterAppAboutDlg(QWidget* parent, const QString& module) : QDialog(parent) {
  setWindowTitle(Tr("О программе..."));
  DialogUnits du(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(Icons::Pixmap("1001", 32, devicePixelRatioF()));
  du.Place(icon, 2, 2);
  du.Place(Static(this, Tr("Драйвер плоттера СМ-6470"), Qt::AlignHCenter), 2, 4, 200, 8);
  du.Place(Static(this, "Version", Qt::AlignHCenter, IdVersion), 2, 14, 200, 8);
  QLabel* legal = Static(this, "", Qt::AlignHCenter, IdLegal);
  legal->setWordWrap(true);
  du.Place(legal, 2, 27, 200, 17);
  // The classic box named a README.WRI that no package has ever held.
  QLabel* readme = Static(
      this,
      QString::fromUtf8(
          Tr("Обязательно прочитайте файл README.md, входящий в комплект поставки: %1"))
          .arg(ReadmePath()),
      Qt::AlignHCenter, IdReadme);
  readme->setWordWrap(true);
  du.Place(readme, 4, 46, 196, 32);
  du.Place(Static(this, "", Qt::AlignRight, IdSpecial), 136, 80, 64, 12);
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  du.Place(ok, 76, 80, 52, 14);
  // Comes after the labels are made, since SetupWindow uses what Text returns without a null
  // check.
  SetupWindow(module);
  du.Apply(204, 98);
}

// A program in /usr/bin gives /usr/share/doc/cm6470/README.md: cleanPath folds the ".." in the
// text alone and does not look whether the file exists.
QString PlotterAppAboutDlg::ReadmePath() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/doc/cm6470/README.md");
}

// Null when no direct child label bears the number.
QLabel* PlotterAppAboutDlg::Text(int id) const {
  return findChild<QLabel*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void PlotterAppAboutDlg::SetupWindow(const QString& module) {
  const VersionInfo info(module);
  QString name, version, legal, special;
  if (info.Query("ProductName", &name) && info.Query("ProductVersion", &version)) {
    // The label's own word goes in the middle: name "A" and version "1.2" give "A Version 1.2".
    const QString text = Text(IdVersion)->text().left(128);
    SetText(Text(IdVersion), QString("%1 %2 %3").arg(name, text, version));
  }
  if (info.Query("LegalCopyright", &legal)) SetText(Text(IdLegal), legal);
  if (info.Query("SpecialBuild", &special)) SetText(Text(IdSpecial), special);
}
