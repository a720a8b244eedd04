#pragma once
// The places where plotdesk asks the user something or tells the user something,
// behind functions that tests can replace.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace ui {

// A plain message box owned by owner: the text, the caption, an OK button, no icon.
using MessageBoxFn =
    std::function<void(QWidget* owner, const QString& text, const QString& caption)>;
void MessageBox(QWidget* owner, const QString& text, const QString& caption);
MessageBoxFn SetMessageBox(MessageBoxFn fn);  // answers the previous one

// The file dialogs: the chosen name, or nothing when the user cancelled.
using OpenFileFn = std::function<std::optional<QString>(QWidget* owner)>;
using SaveFileFn = std::function<std::optional<QString>(QWidget* owner, const QString& proposed)>;
std::optional<QString> OpenFileName(QWidget* owner);
// Where the Open and Save As dialogs start; empty: the working directory.
void SetStartFolder(const QString& folder);
std::optional<QString> SaveFileName(QWidget* owner, const QString& proposed);
OpenFileFn SetOpenFileDialog(OpenFileFn fn);
SaveFileFn SetSaveFileDialog(SaveFileFn fn);

// The filters of the two dialogs, in Qt's form.
QStringList OpenFilters();
QStringList SaveFilters();

}  // namespace ui
