/*
 * Checks line splitting and number reading with tables of literal inputs and expected results.
 */
#include "plotsim/command_parser.h"

#include <gtest/gtest.h>

namespace {

// Brackets and a bar make the boundary between mnemonic and arguments visible, so a kept leading
// space, as in "[DA| 600 800]", or an empty argument shows up in the comparison.
std::string Joined(std::string_view line) {
  std::string out;
  for (const Command& c : SplitLine(line)) out += "[" + c.mnemonic + "|" + c.args + "]";
  return out;
}

TEST(SplitLine, SeparatesCommandsAndExpandsRepeats) {
  struct Case {
    const char* line;
    const char* commands;
  } cases[] = {
      {"PS;SO;SP1;MA200 400;DA600 400#600 800;PK;",
       "[PS|][SO|][SP|1][MA|200 400][DA|600 400][DA|600 800][PK|]"},
      {"SP1#2;", "[SP|1][SP|2]"},
      {"DA1 2#3 4#5 6;", "[DA|1 2][DA|3 4][DA|5 6]"},
      {";", ""},
      {"PS;;SO;", "[PS|][SO|]"},
      {"DA 600 800;", "[DA| 600 800]"},
      {"X;", "[X|]"},
      {"PK", "[PK|]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Joined(c.line), c.commands);
  }
}

TEST(ParseNumbers, TakesOnlyIntegersUpToTheLimit) {
  struct Case {
    const char* text;
    bool ok;
    int count;
    long first, second;
  } cases[] = {
      {"200 400", true, 2, 200, 400},
      {" 600 800", true, 2, 600, 800},
      {"-5,7", true, 2, -5, 7},
      {"", true, 0, 0, 0},
      {"123456789", true, 1, 123456789, 0},
      {"1234567890", false, 0, 0, 0},
      {"12a", false, 0, 0, 0},
      {"1.5 2", false, 0, 0, 0},
      {"-", false, 0, 0, 0},
      {"1 2 3", false, 0, 0, 0},
      {"+1 2", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Zeros let cases with fewer than two numbers expect 0 in the unused places.
    long v[2] = {0, 0};
    // Starting at -1 proves that empty text really sets the count to 0.
    int n = -1;
    ASSERT_EQ(ParseNumbers(c.text, v, 2, &n), c.ok);
    // Rejected text may leave partial results, such as 1 and 2 from "1 2 3", so they are not
    // compared.
    if (!c.ok) continue;
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(v[0], c.first);
    EXPECT_EQ(v[1], c.second);
  }
}

}  // namespace
