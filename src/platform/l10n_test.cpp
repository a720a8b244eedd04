#include "platform/l10n.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(L10n, ChoosesTheCatalogueAsTheEnvironmentSays) {
  // Catalogues here: English, and a German one dropped in beside it.
  const std::set<std::string> have = {"en", "de"};
  auto exists = [&](const std::string& l) { return have.count(l) > 0; };
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool cyrillic;
    const char* catalogue;
  } cases[] = {
      // No language set: classic where Cyrillic shows, English where it would be '?'.
      {"", "", "", "C.UTF-8", true, ""},
      {"", "C", "", "", false, "en"},
      {"", "", "", "", false, "en"},
      {"", "POSIX", "", "", false, "en"},
      {"", "", "", "C.KOI8-R", true, ""},
      // gettext's rule: LANGUAGE means nothing under C.
      {"en", "C.UTF-8", "", "", true, ""},
      {"de", "C", "", "", false, "en"},
      // Russian in any codeset, any country, with any modifier.
      {"", "", "", "ru_RU.UTF-8", true, ""},
      {"", "ru_UA.KOI8-U", "", "", true, ""},
      {"", "", "", "ru_RU.CP866@dos", true, ""},
      // Every other language: its own catalogue, else English.
      {"", "", "", "en_US.UTF-8", true, "en"},
      {"", "", "", "fr_FR.UTF-8", true, "en"},
      {"", "", "", "de_AT.UTF-8", true, "de"},
      // LC_ALL before LC_MESSAGES before LANG.
      {"", "ru_RU.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", true, ""},
      {"", "", "en_GB.UTF-8", "ru_RU.UTF-8", true, "en"},
      {"", "", "ru_RU.UTF-8", "en_GB.UTF-8", true, ""},
      {"", "", "C", "ru_RU.UTF-8", false, "en"},
      // LANGUAGE before them, the first language with a catalogue or Russian.
      {"en", "ru_RU.UTF-8", "", "", true, "en"},
      {"fr:ru:de", "", "", "en_US.UTF-8", true, ""},
      {"fr:de_CH:ru", "", "", "ru_RU.UTF-8", true, "de"},
      {"fr:it", "", "", "ru_RU.UTF-8", true, "en"},
      {"ru", "", "", "en_US.UTF-8", true, ""},
      // A Russian locale the system lacks leaves an ASCII codeset: not '?' but
      // the next language, else English.
      {"", "", "", "ru_RU.UTF-8", false, "en"},
      {"ru:de", "", "", "ru_RU.UTF-8", false, "de"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("LANGUAGE=") + c.language + " LC_ALL=" + c.lcAll +
                 " LC_MESSAGES=" + c.lcMessages + " LANG=" + c.lang);
    LanguageSettings s{c.language, c.lcAll, c.lcMessages, c.lang, c.cyrillic};
    EXPECT_EQ(ChooseCatalogue(s, exists), c.catalogue);
  }
}

}  // namespace
