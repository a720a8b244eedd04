/*
 * Shows message boxes and file dialogs through replaceable functions. Each public call goes to a
 * std::function kept in a static, which holds the Qt version until a Set function swaps in
 * another. These statics and the start folder are shared by the whole process, so a change reaches
 * every later caller. The start folder is read only by the Qt versions of the file dialogs.
 */
#include "plotdesk/messages.h"
#include "platform/l10n.h"

#include <QFileDialog>
#include <QMessageBox>

#include "platform/l10n.h"

namespace ui {
namespace {

// Answers a reference, so SetStartFolder() assigns through it. The folder the user ends up in is
// not written back.
QString& startFolder() {
  static QString folder;
  return folder;
}

void PlainMessageBox(QWidget* owner, const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
  box.exec();
}

std::optional<QString> RunOpenDialog(QWidget* owner) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!startFolder().isEmpty()) dialog.setDirectory(startFolder());
  dialog.setNameFilters(OpenFilters());
  // A cancelled dialog and an empty selection both give nothing; the second check also keeps
  // first() off an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<QString> RunSaveDialog(QWidget* owner, const QString& proposed) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before overwriting
  // Unlike ExistingFile, this accepts a name that does not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(SaveFilters());
  // Added only to a name without a suffix: "plan" becomes "plan.647".
  dialog.setDefaultSuffix("647");
  // Set before selectFile(), so that a proposed name with a full path still takes the dialog to
  // its own folder.
  if (!startFolder().isEmpty()) dialog.setDirectory(startFolder());
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

// The reference lets the same slot be both called and exchanged; the default is put in on first
// use.
MessageBoxFn& messageBox() {
  static MessageBoxFn fn = PlainMessageBox;
  return fn;
}
OpenFileFn& openDialog() {
  static OpenFileFn fn = RunOpenDialog;
  return fn;
}
SaveFileFn& saveDialog() {
  static SaveFileFn fn = RunSaveDialog;
  return fn;
}

}  // namespace

void MessageBox(QWidget* owner, const QString& text, const QString& caption) {
  messageBox()(owner, text, caption);
}
void SetStartFolder(const QString& folder) { startFolder() = folder; }
// Passing the answer back in restores the earlier function. An empty function must not be set: the
// next call would throw std::bad_function_call.
MessageBoxFn SetMessageBox(MessageBoxFn fn) { return std::exchange(messageBox(), std::move(fn)); }

std::optional<QString> OpenFileName(QWidget* owner) { return openDialog()(owner); }
std::optional<QString> SaveFileName(QWidget* owner, const QString& proposed) {
  return saveDialog()(owner, proposed);
}
OpenFileFn SetOpenFileDialog(OpenFileFn fn) { return std::exchange(openDialog(), std::move(fn)); }
SaveFileFn SetSaveFileDialog(SaveFileFn fn) { return std::exchange(saveDialog(), std::move(fn)); }

// Windows' "*.hp*;*.plt" lists its patterns with semicolons, Qt with blanks; "*"
// stands for Windows' "*.*", which also matches names without a dot.
// The first filter shows every drawing the program reads, exports of today's
// programs (.pcl, .hgl) among them; the classic ones follow.
QStringList OpenFilters() {
  // "*.hp*" takes both a.hp and a.hpgl.
  return {QString::fromUtf8(Tr("Все чертежи (*.hp* *.plt *.hgl *.pcl *.647 *.svg *.svgz)")),
          Tr("Чертежи HPGL (*.hp* *.plt)"),
          Tr("Чертежи СМ-6470 (*.647)"), Tr("Чертежи SVG (*.svg *.svgz)"), Tr("Все файлы (*)")};
}
QStringList SaveFilters() { return {Tr("Чертежи СМ-6470 (*.647)")}; }

}  // namespace ui
