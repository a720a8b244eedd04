#include "plotdesk/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

// Russian whatever the user's locale: the program's own texts are Russian in
// every locale, and a dialog in another language beside them would be odd.
QtTranslation::QtTranslation() {
  installed = translator.load(QLocale(QLocale::Russian, QLocale::Russia), "qtbase", "_",
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              QCoreApplication::installTranslator(&translator);
}

QtTranslation::~QtTranslation() {
  if (installed) QCoreApplication::removeTranslator(&translator);
}
