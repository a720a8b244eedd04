#include "vecthin/vecthin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// What "%0.2f" and the trimming rule give, through the C library.
std::string Reference(double x) {
  char text[400];
  int n = std::snprintf(text, sizeof text, "%0.2f", x);
  while (n > 1 && text[n - 1] == '0') --n;
  if (n > 1 && text[n - 1] == '.') --n;
  return std::string(text, n);
}

TEST(StrDouble, Examples) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {100, "100"},
      {12.5, "12.5"},
      {0.333, "0.33"},
      {0, "0"},
      {-0.004, "-0"},
      {-0.0, "-0"},
      {0.125, "0.12"},
      {0.375, "0.38"},
      {2.675, "2.67"},
      {-10603.5, "-10603.5"},
      {0.05, "0.05"},
      {1e-300, "0"},
      {9999999999.0, "9999999999"},
      // Beyond the bound: the bound, so that a pair always fits its buffer.
      {1e300, "9999999999"},
      {-INFINITY, "-9999999999"},
      {NAN, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_STREQ(str_double(c.x), c.text);
  }
  EXPECT_STREQ(str_xy(-1e300, 1e300), "-9999999999,9999999999");
  EXPECT_EQ(std::strlen(str_xy(-9999999998.99, -9999999998.99)), 29u);
}

// The fast formatter must agree with printf everywhere in range, ties included.
TEST(StrDouble, AgreesWithPrintf) {
  std::mt19937_64 random(6470);
  std::uniform_real_distribution<double> exponent(-12, 10);
  std::uniform_int_distribution<long long> hundredths(-99999999999LL, 99999999999LL);
  for (int i = 0; i < 200000; ++i) {
    double magnitude = std::pow(10.0, exponent(random));
    double x = (i % 2 ? magnitude : -magnitude);
    if (i % 3 == 0) x = hundredths(random) / 100.0;            // near two-decimal values
    if (i % 5 == 0) x = (hundredths(random) * 2 + 1) / 200.0;  // halfway, mostly inexact
    if (i % 7 == 0)
      x = std::ldexp(static_cast<double>(hundredths(random) % 4096), -3);  // exact ties
    ASSERT_EQ(str_double(x), Reference(x)) << x;
  }
}

// Whole numbers take a path of their own; next to them the hundredths round up
// into the next whole number or down onto this one.
TEST(StrDouble, AgreesWithPrintfAroundWholeNumbers) {
  std::mt19937_64 random(1);
  std::uniform_int_distribution<long long> whole(-9999999998LL, 9999999998LL);
  for (int i = 0; i < 20000; ++i) {
    double w = static_cast<double>(i < 2000 ? i - 1000 : whole(random));
    for (double x : {w, w + 0.004, w - 0.004, w + 0.005, w - 0.005, w + 0.995, w - 0.995,
                     std::nextafter(w, 0.0), std::nextafter(w, 1e300)})
      ASSERT_EQ(str_double(x), Reference(x)) << x;
  }
}

TEST(VthName, ReplacesTheExtensionOfTheLastNameOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a.plt", "a.vth"},
      {"b", "b.vth"},
      {"C:NAME", "C:NAME.vth"},
      {"DIR.X\\NAME", "DIR.X\\NAME.vth"},
      {"dir.x/name", "dir.x/name.vth"},
      {".PLT", ".vth"},
      {"a.b.c", "a.b.vth"},
      {"a.vth", "a.vth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    char out[256];
    ASSERT_TRUE(vth_name(c.in, out, sizeof out));
    EXPECT_STREQ(out, c.out);
  }
}

TEST(VthName, RefusesANameThatDoesNotFit) {
  char out[256];
  std::string fits(251, 'n'), longer(252, 'n');
  EXPECT_TRUE(vth_name(fits.c_str(), out, sizeof out));
  EXPECT_EQ(std::strlen(out), 255u);
  EXPECT_FALSE(vth_name(longer.c_str(), out, sizeof out));
  EXPECT_STREQ(out, "");
  // The extension is dropped before the fit is judged.
  EXPECT_TRUE(vth_name((fits + ".plotfile").c_str(), out, sizeof out));
}

}  // namespace
