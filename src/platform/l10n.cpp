#include "platform/l10n.h"

#include <libintl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/console_text.h"

namespace {

constexpr const char* kDomain = "cm6470";

std::string chosen;
bool translating = false;
std::optional<std::string> userLanguage;  // LANGUAGE before UseUserLanguage, when it was set

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// C, POSIX and C.<codeset> name no language.
bool NamesNoLanguage(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.";
}

// "de_AT.UTF-8@euro" without its codeset and modifier: "de_AT".
std::string WithoutCodeset(std::string_view entry) {
  return std::string(entry.substr(0, entry.find_first_of(".@")));
}

// The user's settings as they were before UseUserLanguage set LANGUAGE.
LanguageSettings UserSettings() {
  static const LanguageSettings s = [] {
    LanguageSettings u;
    if (const char* v = std::getenv("LANGUAGE")) userLanguage = v;
    u.language = userLanguage.value_or("");
    u.lcAll = Env("LC_ALL");
    u.lcMessages = Env("LC_MESSAGES");
    u.lang = Env("LANG");
    const char zhe[] = {'\xD0', '\x96', '\0'};  // "Ж" in UTF-8, no text to translate
    u.showsCyrillic = ToCodeset(zhe, LocaleCodeset()) != "?";
    return u;
  }();
  return s;
}

}  // namespace

std::string ChooseCatalogue(const LanguageSettings& s,
                            const std::function<bool(const std::string&)>& haveCatalogue) {
  const std::string& locale =
      !s.lcAll.empty() ? s.lcAll : !s.lcMessages.empty() ? s.lcMessages : s.lang;
  if (NamesNoLanguage(locale)) return s.showsCyrillic ? "" : "en";
  std::string_view list = s.language.empty() ? std::string_view(locale) : s.language;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string entry = WithoutCodeset(list.substr(0, colon));
    list = colon == std::string_view::npos ? "" : list.substr(colon + 1);
    const std::string language = entry.substr(0, entry.find('_'));
    // Russian texts where the codeset has no Cyrillic (a Russian locale the
    // system lacks falls back to ASCII) would print as '?': the next language.
    if (language == "ru") {
      if (s.showsCyrillic) return "";
      continue;
    }
    if (NamesNoLanguage(entry)) continue;
    if (haveCatalogue(entry)) return entry;
    if (haveCatalogue(language)) return language;
  }
  return "en";
}

std::string CatalogueDirectory() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "/usr/share/locale";
  std::string path(exe, static_cast<std::size_t>(n));
  path.erase(path.rfind('/'));  // the bin directory
  const std::size_t up = path.rfind('/');
  path.erase(up == std::string::npos ? 0 : up);
  return path + "/share/locale";
}

void UseUserLanguage(ClassicLanguage classic) {
  static const std::string dir = CatalogueDirectory();
  static bool chose = false;
  if (!chose) {
    chose = true;
    chosen = ChooseCatalogue(UserSettings(), [](const std::string& language) {
      struct stat st;
      const std::string mo = dir + "/" + language + "/LC_MESSAGES/" + kDomain + ".mo";
      return stat(mo.c_str(), &st) == 0;
    });
    if (chosen.empty() && classic == ClassicLanguage::English) chosen = "en";
    translating = !chosen.empty();
    if (!translating) return;
    // gettext looks a language up only under a messages locale other than C, and
    // takes it from LANGUAGE then.
    setenv("LANGUAGE", chosen.c_str(), 1);
    bindtextdomain(kDomain, dir.c_str());
    // Translations come in UTF-8, as the classic texts: console_text shows both.
    bind_textdomain_codeset(kDomain, "UTF-8");
  }
  // C.UTF-8 is always there and changes nothing but the messages. Set again on
  // each call: whoever set the process's locale since has taken it back.
  if (translating && !setlocale(LC_MESSAGES, "C.UTF-8")) setlocale(LC_MESSAGES, "C.utf8");
}

const std::string& ChosenCatalogue() { return chosen; }

void GiveBackUserLanguage() {
  if (!translating) return;
  if (userLanguage)
    setenv("LANGUAGE", userLanguage->c_str(), 1);
  else
    unsetenv("LANGUAGE");
}

const char* Tr(const char* classic) {
  if (!translating || classic[0] == '\0') return classic;
  return dgettext(kDomain, classic);
}

std::string TrFormat(const char* classic, ...) {
  va_list ap;
  va_start(ap, classic);
  va_list again;
  va_copy(again, ap);
  const char* format = Tr(classic);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}
