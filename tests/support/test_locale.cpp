/*
 * Chooses the locale for the tests and converts text between its codeset and UTF-8. Both public
 * converters go through Recoded, which returns the text as it is when the locale names no codeset,
 * names UTF-8, or iconv has no converter for it.
 */
#include "support/test_locale.h"

#include <iconv.h>

#include <cstdlib>

std::string TestLocale() {
  const char* l = std::getenv("CM6470_TEST_LOCALE");
  return l && *l ? l : "C.UTF-8";
}

namespace {

std::string Recoded(const std::string& text, const std::string& locale, bool toLocale) {
  const std::size_t dot = locale.find('.');
  const std::string codeset = dot == std::string::npos ? "" : locale.substr(dot + 1);
  if (codeset.empty() || codeset == "UTF-8" || codeset == "utf8") return text;
  iconv_t cd = toLocale ? iconv_open(codeset.c_str(), "UTF-8") : iconv_open("UTF-8", codeset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  // A UTF-8 character takes at most four bytes, so single-byte text cannot outgrow this. Three
  // Cyrillic letters in IBM866 get 12 bytes, use 6, and the resize below drops the other 6.
  std::string out(text.size() * 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string FromLocaleCodeset(const std::string& text, const std::string& locale) {
  return Recoded(text, locale, false);
}

std::string ToLocaleCodeset(const std::string& text, const std::string& locale) {
  return Recoded(text, locale, true);
}
