#pragma once
// The locale the tests run the programs under where they ask for C.UTF-8: the
// one CM6470_TEST_LOCALE names (ru_RU.UTF-8, ru_RU.IBM866), built where LOCPATH
// says, so that the same exact texts are checked under every classic locale.

#include <string>

// "C.UTF-8" unless CM6470_TEST_LOCALE names another.
std::string TestLocale();

// text that a program wrote under `locale` in UTF-8 again, as the tests write
// their texts; the same text under a UTF-8 locale.
std::string FromLocaleCodeset(const std::string& text, const std::string& locale);
// A test's UTF-8 text as a user under `locale` types it (an argument).
std::string ToLocaleCodeset(const std::string& text, const std::string& locale);
