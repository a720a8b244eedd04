#pragma once

#include <cstdio>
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

// utf8 in the user's codeset.
std::string ConsoleText(std::string_view utf8);

// Writes utf8 to f in the user's codeset; EOF on a write error, as fputs.
int PutText(const char* utf8, FILE* f);
