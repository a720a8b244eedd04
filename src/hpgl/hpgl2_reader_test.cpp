// The extended reading's front end: numbers with exponents, the PCL wrapper,
// encoded polylines, and the hint that the classic reading leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hpgl/hpgl_testing.h"

using hpgl_testing::Replay;
using hpgl_testing::run;

namespace {

class Extended : public ::testing::Test {
  hpgl_testing::ExtendedReading reading;
};

// One PE value: |v| * 2 plus the sign bit, least significant digit first.
std::string enc(long v, int base = 64) {
  std::uint64_t n = static_cast<std::uint64_t>(v < 0 ? -v : v) * 2 + (v < 0 ? 1 : 0);
  std::string s;
  int lo = 63, term = base == 64 ? 191 : 95;
  while (n >= static_cast<std::uint64_t>(base)) {
    s += static_cast<char>(lo + n % base);
    n /= base;
  }
  s += static_cast<char>(term + n);
  return s;
}

TEST_F(Extended, NumbersTakeExponents) {
  struct Case {
    const char* text;
    const char* trace;
  } cases[] = {
      {"PD1.5e3,-2E+2;", "D1500,-200"},
      {"PD-1.3469E-08,25e-1;", "D-1.3469e-08,2.5"},
      {"PD1e+,2;", "D1,2"},  // an exponent without digits is 0
      // A letter after a number that is no exponent starts the next mnemonic.
      {"PD100,0ER50,50;", "D100,0 D100,50 D150,50 D150,0 D100,0"},
      {"PD7,8EW;PD1,1;", "D7,8 D1,1"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text).trace(), c.trace);
  }
}

TEST_F(Extended, LabelDirectionWithAnExponentTurnsTheLabel) {
  // Run 4.5e-9, rise 100: straight up. The "1" of the font is drawn upwards.
  auto r = run("DI4.48966e-09,100;LB1\x03");
  ASSERT_EQ(r.results[0], 0);
  auto recs = r.all();
  ASSERT_GE(recs.size(), 3u);
  // M 1,0; D 3,0 of the glyph: along the baseline, which now points up.
  EXPECT_NEAR(recs[1].x, recs[0].x, 1e-6);
  EXPECT_GT(recs[1].y, recs[0].y);
}

TEST_F(Extended, PclWrapperDrawsOnlyTheHpgl2Part) {
  std::string in =
      "\x1b%-12345X@PJL JOB NAME=\"PA PD\"\n@PJL ENTER LANGUAGE=PCL\n"
      "\x1b" "E\x1b&l1O\x1b*b4W\x1b%0BPD text PD9,9;"  // raster data holding an ESC
      "\x1b%1BIN;SP1;PD100,100;\x1b%0A"
      "PD5,5;\x1b(s1p12v0T\x1b%-1BPD200,0;\x1b" "E\x1b%-12345X";
  auto r = run(in);
  EXPECT_EQ(r.trace(), "S1 D100,100 D200,0");
  // Transparent print data and font headers carry their bytes too; ESC 9 and
  // ESC = are two-character sequences.
  r = run("\x1b%0A\x1b&p6X\x1b%0BPD\x1b)s3W\x1b%0B\x1b" "9\x1b=\x1b%0BPD7,7;");
  EXPECT_EQ(r.trace(), "D7,7");
}

// A DesignJet's job: PJL lines after the universal exit, the last of them
// entering HP-GL/2, whose instructions follow without an ESC % n B.
TEST_F(Extended, PjlEnteringHpgl2StartsItAfterItsLine) {
  struct Case {
    std::string text;
    const char* trace;
  } cases[] = {
      {"\x1b%-12345X@PJL JOB NAME=\"PD\"\r\n@PJL ENTER LANGUAGE=HPGL2\r\n"
       "IN;SP1;PD100,100;\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X",
       "S1 D100,100"},
      {"\x1b%-12345X@PJL enter language = hpgl2\nPD7,7;", "D7,7"},
      // Another language, or none, is PCL until ESC % n B.
      {"\x1b%-12345X@PJL ENTER LANGUAGE=PCL\nPD5,5;\x1b%0BPD7,7;", "D7,7"},
      {"\x1b%-12345X@PJL SET RESOLUTION=600\nPD5,5;\x1b%1BPD7,7;", "D7,7"},
      {"\x1b%-12345XPD5,5;\x1b%1BPD7,7;", "D7,7"},
      {"\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text).trace(), c.trace);
  }
}

TEST_F(Extended, PlotterEscapesStayAsTheClassicReaderHasThem) {
  auto r = run("\x1b.(\x1b.I81;;17:PD1,2;\x1b.N;19:PD3,4;");
  EXPECT_EQ(r.trace(), "D1,2 D3,4");
}

TEST_F(Extended, EncodedPolyline) {
  struct Case {
    std::string text;
    const char* trace;
  } cases[] = {
      // Pen up and absolute for the first point, then relative pen-down points.
      {"PE<=" + enc(1000) + enc(2000) + enc(100) + enc(-50) + "\n" + enc(-100) + enc(50) + ";",
       "M1000,2000 D1100,1950 D1000,2000"},
      // Large values need several digits; fractional bits halve them.
      {"PE=" + enc(123456) + enc(-7) + ">" + enc(2) + enc(10) + enc(-2) + ";",
       "D123456,-7 D123458,-7.5"},
      {"PE=" + enc(1234) + enc(-7) + ">" + enc(2) + enc(10) + enc(-2) + ";",
       "D1234,-7 D1236.5,-7.5"},
      // The pen flag selects a pen; 7 switches to base 32.
      {"PE:" + enc(2) + "7<=" + enc(40, 32) + enc(3000, 32) + enc(-40, 32) + enc(0, 32) + ";",
       "S2 M40,3000 D0,3000"},
      // Points stay in user units while scaling is on.
      {"SC0,100,0,100;IP0,0,1000,1000;PE=" + enc(10) + enc(20) + ";", "D100,200"},
      // An ESC ends an unterminated PE and is read as an escape.
      {"PE" + enc(5) + enc(5) + "\x1b%0APD9,9;\x1b%0BPD1,1;", "D5,5 D1,1"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text).trace(), c.trace);
  }
}

TEST_F(Extended, EncodedPolylineLeavesThePenStateAsItWas) {
  auto r = run("PU;PE" + enc(10) + enc(0) + ";PA20,0;PD30,0;");
  EXPECT_EQ(r.trace(), "D10,0 M20,0 D30,0");
}

TEST(ClassicReading, NamesWhatOnlyTheExtendedReadingDraws) {
  auto r = run("IN;PA1e3,5;PE" + enc(1) + enc(1) + ";PM0;PD1,1;PM2;FP;PA1,1;\x1b%0B");
  EXPECT_EQ(hpgl_extended_only(3), "1e5, PE, PM");
  EXPECT_EQ(hpgl_extended_only(10), "1e5, PE, PM, FP, PCL");
  run("PA10,10;");
  EXPECT_EQ(hpgl_extended_only(10), "");
  {
    hpgl_testing::ExtendedReading reading;
    run("PE" + enc(1) + enc(1) + ";");
  }
  EXPECT_EQ(hpgl_extended_only(10), "");
}

}  // namespace
