#include "platform/console_text.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <string>

namespace {

TEST(ConsoleText, WritesTheCodesetsBytes) {
  struct Case {
    const char* codeset;
    const char* text;
    std::string bytes;
  } cases[] = {
      {"UTF-8", "Драйвер СМ-6470", "Драйвер СМ-6470"},
      {"utf8", "Ёё", "Ёё"},
      {"IBM866", "Драйвер", "\x84\xE0\xA0\xA9\xA2\xA5\xE0"},
      {"CP866", "Ёё СМ-6470 Яя №", "\xF0\xF1 \x91\x8C-6470 \x9F\xEF \xFC"},
      // Characters the codeset lacks are replaced one by one, never dropped.
      {"IBM866", "а€б—в", "\xA0?\xA1?\xA2"},
      {"ANSI_X3.4-1968", "Ошибка: файл `a'\n", "??????: ???? `a'\n"},
      {"ISO-8859-5", "Да", "\xB4\xD0"},
      // Bytes that are not UTF-8, and a character cut off at the end.
      {"IBM866", "а\xFF\x80б\xD0", "\xA0??\xA1?"},
      {"no-such-codeset", "a Да b", "a ?? b"},
      {"IBM866", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + ": " + c.text);
    EXPECT_EQ(ToCodeset(c.text, c.codeset), c.bytes);
  }
}

// What the user typed, in the locale's codeset, as UTF-8.
TEST(ConsoleText, ReadsTheCodesetsBytes) {
  struct Case {
    const char* codeset;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"IBM866", "\x8A\xAE\xAD\xE2\xE3\xE0=2", "Контур=2"},
      {"KOI8-R", "\xEB\xCF\xCE\xD4\xD5\xD2", "Контур"},
      {"UTF-8", "Контур", "Контур"},
      // Under C the bytes beyond ASCII are left for UTF-8, and so under a
      // codeset iconv does not know.
      {"ANSI_X3.4-1968", "Контур", "Контур"},
      {"no-such-codeset", "\x8A", "\x8A"},
      // A byte that is no character of the codeset.
      {"ISO-8859-7", "a\xD2" "b", "a?b"},
      {"ISO-8859-5", "\xB4\xD0", "Да"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + ": " + c.text);
    EXPECT_EQ(FromCodeset(c.bytes, c.codeset), c.text);
  }
}

TEST(ConsoleText, LongTextIsConvertedWhole) {
  std::string text, bytes;
  for (int i = 0; i < 1000; i++) text += "ая\n", bytes += "\xA0\xEF\n";
  EXPECT_EQ(ToCodeset(text, "CP866"), bytes);
}

TEST(ConsoleText, NamesShowControlsAndStrayBytesAsCodes) {
  struct Case {
    const char* codeset;
    std::string name;
    std::string shown;
  } cases[] = {
      {"UTF-8", "a.plt", "a.plt"},
      {"UTF-8", "чертёж 1.plt", "чертёж 1.plt"},
      // An escape sequence, a line feed, DEL, and a C1 CSI written in UTF-8.
      {"UTF-8", "a\x1b[31m\n\x7f\xc2\x9b.J", "a\\x1b[31m\\x0a\\x7f\\xc2\\x9b.J"},
      // Bytes that are no UTF-8 (a name in CP866) and a character cut off.
      {"UTF-8", "\x84\xe0.plt\xd0", "\\x84\\xe0.plt\\xd0"},
      // In CP866 0x9B is a letter; in ISO-8859-5 it is the C1 CSI.
      {"IBM866", "\x84\x9b\t", "\x84\x9b\\x09"},
      {"ISO-8859-5", "\xb4\x9b", "\xb4\\x9b"},
      {"ANSI_X3.4-1968", "a\xd0\xb0", "a\\xd0\\xb0"},
      {"no-such-codeset", "a\xd0\x01", "a\\xd0\\x01"},
      {"UTF-8", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + ": " + c.name);
    EXPECT_EQ(ShownName(c.name, c.codeset), c.shown);
  }
}

TEST(ConsoleText, LooksAtTheLocaleWithoutChangingIt) {
  std::string before = setlocale(LC_CTYPE, nullptr);
  EXPECT_STRNE(LocaleCodeset(), "");
  EXPECT_EQ(setlocale(LC_CTYPE, nullptr), before);
}

}  // namespace
