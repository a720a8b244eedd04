#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// The programs keep their texts in UTF-8 and show them in the character set of
// the user's locale: UTF-8 stays UTF-8, a CP866 locale gets CP866 as the DOS
// console had it. A character that the locale cannot show becomes '?'.

// The codeset of the user's locale as LC_ALL, LC_CTYPE and LANG choose it ("UTF-8",
// "IBM866", "ANSI_X3.4-1968" for C). Looked up once; the process's own locale is
// left as it is, so that nothing else changes its reading of bytes.
const char* LocaleCodeset();

// utf8 in codeset. A character that codeset lacks, and a byte that is no part of
// a UTF-8 character, each become one '?'. An unknown codeset keeps ASCII only.
std::string ToCodeset(std::string_view utf8, const char* codeset);

// text in codeset as UTF-8, as a text the user typed is compared with a
// document's: a byte that is no character of codeset becomes '?'. ASCII (the
// C locale's) and an unknown codeset keep the bytes as they are.
std::string FromCodeset(std::string_view text, const char* codeset);

// utf8 in the user's codeset.
std::string ConsoleText(std::string_view utf8);

// Writes utf8 to f in the user's codeset; EOF on a write error, as fputs.
int PutText(const char* utf8, FILE* f);

// A name that came from the user or from a file (a file name, an argument) is
// bytes already in the terminal's character set, not UTF-8 text: it is shown as
// it is, except what a terminal would act on instead of showing.
enum class ShownChar {
  Plain,
  Control,  // C0 or C1 control, or DEL, in the codeset
  Stray,    // a byte that is no character of the codeset (of ASCII when it is unknown)
};
// Calls piece for each character of text in codeset, in order, with its bytes.
void ForEachShownChar(std::string_view text, const char* codeset,
                      const std::function<void(std::string_view bytes, ShownChar kind)>& piece);

// text with each byte of a control or stray byte as \xNN ("\x1b[31m"), the rest as it is.
std::string ShownName(std::string_view text, const char* codeset);
// The same in the user's codeset.
std::string ShownName(std::string_view text);

// Writes before and after (UTF-8 texts) in the user's codeset with name between
// them, shown as ShownName shows it; EOF on a write error, as fputs.
int PutNamed(const std::string& before, std::string_view name, const std::string& after, FILE* f);
