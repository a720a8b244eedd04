#pragma once
// Qt's own texts in the language the program speaks: the file dialogs' labels,
// buttons and questions ("заменить?"). Without Debian's qt6-translations-l10n
// they stay in English.

#include <QTranslator>
#include <string>

#include "platform/l10n.h"

class QtTranslation {
 public:
  // Installed into the running application for as long as this lives. catalogue
  // is the program's ("" for its classic texts, which are Russian).
  explicit QtTranslation(const std::string& catalogue = ChosenCatalogue());
  ~QtTranslation();
  QtTranslation(const QtTranslation&) = delete;
  QtTranslation& operator=(const QtTranslation&) = delete;

  bool Installed() const { return installed; }

 private:
  QTranslator translator;
  bool installed = false;
};
