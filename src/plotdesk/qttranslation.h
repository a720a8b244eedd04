#pragma once
// Qt's own texts in Russian, as the rest of the program speaks: the file
// dialogs' labels, buttons and questions ("заменить?"). Without Debian's
// qt6-translations-l10n they stay in English.

#include <QTranslator>

class QtTranslation {
 public:
  // Installed into the running application for as long as this lives.
  QtTranslation();
  ~QtTranslation();
  QtTranslation(const QtTranslation&) = delete;
  QtTranslation& operator=(const QtTranslation&) = delete;

  bool Installed() const { return installed; }

 private:
  QTranslator translator;
  bool installed = false;
};
