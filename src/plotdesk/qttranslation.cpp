/*
 * Loads Qt's qtbase translation for the chosen language and installs it until destruction; if
 * loading fails, installed stays false and the destructor removes nothing.
 */
#include "plotdesk/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

// Qt's texts are English already; any other language has its qtbase_<language>.
QtTranslation::QtTranslation(const std::string& catalogue) {
  // An empty catalogue gives "ru" and so loads qtbase_ru, while "en_GB" returns early with nothing
  // installed.
  const QString language = catalogue.empty() ? "ru" : QString::fromStdString(catalogue);
  if (language == "en" || language.startsWith("en_")) return;
  installed = translator.load(QLocale(language), "qtbase", "_",
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              QCoreApplication::installTranslator(&translator);
}

QtTranslation::~QtTranslation() {
  if (installed) QCoreApplication::removeTranslator(&translator);
}
