#pragma once

#include <functional>
#include <string>

// The programs' texts are written in their classic form (Russian for plotline
// and plotdesk, English for vecthin and plotsim) and translated with GNU gettext
// from the catalogues of the text domain "cm6470": po/<language>.po, built into
// <prefix>/share/locale/<language>/LC_MESSAGES/cm6470.mo beside the programs'
// bin directory.

// The classic text, or its translation into the language UseUserLanguage chose.
// Until then, and for the classic language, classic itself.
const char* Tr(const char* classic);

// printf of the classic format's translation.
std::string TrFormat(const char* classic, ...) __attribute__((format(printf, 1, 2)));

// Marks a text for the catalogue where it cannot be translated yet (a table of
// texts); Tr translates it where it is shown.
constexpr const char* N_(const char* classic) { return classic; }

// What the environment says about the language, as the user set it.
struct LanguageSettings {
  std::string language;     // LANGUAGE: a list of languages, "de:fr"
  std::string lcAll;        // LC_ALL
  std::string lcMessages;   // LC_MESSAGES
  std::string lang;         // LANG
  bool showsCyrillic = false;  // the codeset of the user's locale has Cyrillic letters
};

// The catalogue to translate with: "" for the classic texts, else the language
// of a catalogue that exists ("en", "de_AT"). The classic texts when the language
// is Russian, or when none is set (C, POSIX, C.UTF-8), and the codeset shows
// Cyrillic; else the first other language of the list with a catalogue, and
// English when none has one. LANGUAGE counts only when a language is set, as in gettext.
std::string ChooseCatalogue(const LanguageSettings& settings,
                            const std::function<bool(const std::string&)>& haveCatalogue);

// The language a program's own texts are written in.
enum class ClassicLanguage { Russian, English };

// Chooses the language from the environment and makes Tr translate into it.
// Call first in main, while the program has one thread: gettext reads the
// choice from the environment. Again after anything that sets the process's
// locale (QApplication does), which takes back what gettext needs; the choice
// itself is made once. A program whose texts are English speaks English where
// the others speak their classic Russian: the Russian texts it shows from the
// libraries (the SVG reader's) come from the English catalogue.
void UseUserLanguage(ClassicLanguage classic = ClassicLanguage::Russian);

// The catalogue UseUserLanguage chose: "" for the classic texts.
const std::string& ChosenCatalogue();

// Puts LANGUAGE back as the user had it, for a command the program starts.
void GiveBackUserLanguage();

// The directory of the catalogues: share/locale beside the program's bin.
std::string CatalogueDirectory();
