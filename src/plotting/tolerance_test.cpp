/*
 * Runs ParseTolerance over a table of accepted and refused texts, checking both its result and
 * what it leaves in the output.
 */
#include "plotting/tolerance.h"

#include <gtest/gtest.h>

namespace {

TEST(Tolerance, ReadsMillimetres) {
  struct Case {
    const char* text;
    bool ok;
    double mm;
  } cases[] = {
      {"0.025", true, 0.025}, {"0", true, 0},      {"1", true, 1},       {".5", true, 0.5},
      {"10", true, 10},       {"10.5", false, 7},  {"-0.1", false, 7},   {"+1", false, 7},
      {"", false, 7},         {"0,025", false, 7}, {"0.1mm", false, 7},  {" 1", false, 7},
      {"1e-2", false, 7},     {"nan", false, 7},   {"inf", false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Refused rows expect this 7 back, so a write ahead of a false return would show.
    double mm = 7;
    EXPECT_EQ(ParseTolerance(c.text, &mm), c.ok);
    EXPECT_DOUBLE_EQ(mm, c.mm);
  }
}

}  // namespace
