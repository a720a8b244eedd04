/*
 * Tests the HPGL reader and dispatcher from the outside. The number reader is called directly on
 * in-memory streams, while whole instruction texts go through run, which gives back the records
 * drawn, the result of each instruction and the log text. Other tests look at the globals hs and
 * tp after a run, so these checks must come before the next run changes the state. They also count
 * on a run starting from reset values: CP2,1 is expected to end at x = 150 although the run before
 * it ended at 300.
 */
#include "hpgl/lo_hpgl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hpgl/chardraw.h"
#include "hpgl/hpgl_testing.h"

using hpgl_testing::Replay;
using hpgl_testing::run;

namespace {

// Reads numbers with read_double until it answers -1 (or 20 times) and
// describes what it saw: "v" for a number, ";" for the end of a list.
std::string read_numbers(const std::string& text, std::string* rest = nullptr) {
  // fmemopen takes a writable buffer and reads from it in place, so this copy has to outlive the
  // stream.
  std::string copy = text;
  // Some C libraries refuse fmemopen with a size of 0, so empty text is read from /dev/null, which
  // is at its end at once.
  std::FILE* in =
      copy.empty() ? std::fopen("/dev/null", "r") : fmemopen(copy.data(), copy.size(), "r");
  std::string out;
  // A start value that no case expects: if read_double answered 0 without storing a number, 1234
  // would show up in the output.
  double x = 1234;
  for (int i = 0; i < 20; ++i) {
    int r = read_double(&x, in);
    if (r == -1) break;
    char buf[64];
    if (r == 0)
      std::snprintf(buf, sizeof buf, "%g ", x);
    else
      std::snprintf(buf, sizeof buf, "; ");
    out += buf;
    // Stops at the first end of a list, because a letter left in the input would end every later
    // list too. After a ";", which read_double takes itself, getc sees what follows it: nothing
    // for "10,20;", so rest stays empty. For "1e5" it finds the "e".
    if (r == 1 && rest) {
      // A list ended in front of a letter or ESC: that character is still there.
      int c = getc(in);
      if (c != EOF) *rest += static_cast<char>(c);
      break;
    }
  }
  std::fclose(in);
  return out;
}

TEST(ReadDouble, SeparatorsSignsAndPoints) {
  struct Case {
    const char* text;
    const char* numbers;
    const char* rest;  // character left in front of the reader after a list ended
  };
  // A sign inside a number starts the next one: "10-20" is 10 and -20, and "+-5" is 0 and -5. A
  // second decimal point does not: "1.2.3" is taken as one number of value 1.2, and no .3 follows.
  // Bytes above 127 count as separators. The literal with \xff is split because a hex escape would
  // otherwise take in the 7.
  const Case cases[] = {
      {"10,20;", "10 20 ; ", ""},
      {"-.5,+3.", "-0.5 3 ", ""},
      {"10-20", "10 -20 ", ""},
      {"+-5", "0 -5 ", ""},
      {"1.2.3", "1.2 ", ""},
      {"1e5", "1 ; ", "e"},
      {" \t\r\n10 ", "10 ", ""},
      {"\x80\xff"
       "7",
       "7 ", ""},
      {".", "0 ", ""},
      {"-", "0 ", ""},
      {"\x1b.", "; ", "\x1b"},
      {"", "", ""},
      {"007.250", "7.25 ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string rest;
    EXPECT_EQ(read_numbers(c.text, &rest), c.numbers);
    EXPECT_EQ(rest, c.rest);
  }
}

// The fixed seed makes a failure repeatable. Points occur only among the first three characters
// drawn, so texts such as "1..2" or "." come up as well as plain numbers. At 31 characters at
// most, the texts stay below the reader's limit of 79.
TEST(ReadDouble, ConvertsExactlyAsStrtod) {
  std::mt19937 gen(7);
  const char alphabet[] = "0123456789.";
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    if (gen() % 3 == 0) text += gen() % 2 ? '-' : '+';
    int len = 1 + static_cast<int>(gen() % 30);
    for (int k = 0; k < len; ++k) text += alphabet[gen() % (k < 3 ? 11 : 10)];
    std::string copy = text;
    std::FILE* in = fmemopen(copy.data(), copy.size(), "r");
    double x = 0;
    ASSERT_EQ(read_double(&x, in), 0) << text;
    std::fclose(in);
    double want = std::strtod(text.c_str(), nullptr);
    // Comparing the bytes is stricter than ==, which would accept 0 for -0 and so miss a lost sign
    // in "-0".
    ASSERT_EQ(std::memcmp(&x, &want, sizeof x), 0) << text << " " << x << " " << want;
  }
}

// Numbers are scanned in place in the stream's buffer where they lie within it,
// and read byte by byte where they reach its end: both give strtod's value, and
// the list ends at the same places, wherever the buffer's blocks end.
TEST(ReadDouble, SameNumbersWhereverTheStreamsBlocksEnd) {
  std::mt19937 gen(11);
  const char alphabet[] = "0123456789.";
  const char* separators[] = {",", " ", "\r\n", "\x80", ",,"};
  std::string text;
  std::vector<double> want;  // NAN where the list ends at a ";"
  for (int i = 0; i < 3000; ++i) {
    if (gen() % 10 == 0) {
      // The ";" needs no separator after it. NAN can stand for the end of a list because strtod
      // never gives it for text made of digits, points and signs.
      text += ';';
      want.push_back(NAN);
      continue;
    }
    std::string number;
    if (gen() % 3 == 0) number += gen() % 2 ? '-' : '+';
    // About one number in eight may have up to 90 digits and points, so some pass the 79-character
    // limit; the others have 12 at most.
    int len = 1 + static_cast<int>(gen() % (gen() % 8 == 0 ? 90 : 12));
    for (int k = 0; k < len; ++k) number += alphabet[gen() % (k < 3 ? 11 : 10)];
    text += number + separators[gen() % 5];
    // The sign counts towards the 79 characters, so the text is cut after the sign has been added.
    // Without a separator, two unsigned numbers would run together into one.
    want.push_back(std::strtod(number.substr(0, 79).c_str(), nullptr));
  }
  for (std::size_t block : {1, 2, 5, 13, 64, 65536}) {
    SCOPED_TRACE(block);
    std::string copy = text;
    std::FILE* in = fmemopen(copy.data(), copy.size(), "r");
    // setvbuf is only allowed before the first read from the stream, so each block size gets a
    // newly opened one.
    ASSERT_EQ(setvbuf(in, nullptr, _IOFBF, block), 0);
    for (std::size_t i = 0; i < want.size(); ++i) {
      double x = 1234;
      const int r = read_double(&x, in);
      if (std::isnan(want[i])) {
        ASSERT_EQ(r, 1) << "at " << i;
        continue;
      }
      ASSERT_EQ(r, 0) << "at " << i;
      ASSERT_EQ(std::memcmp(&x, &want[i], sizeof x), 0) << "at " << i << ": " << x << " " << want[i];
    }
    double x;
    // Separators left at the end of the text must not produce one more number or one more end of
    // list.
    EXPECT_EQ(read_double(&x, in), -1);
    std::fclose(in);
  }
}

// The characters beyond the 79th are dropped but still consumed, which is why the second read
// gives 5 and not more nines. All 1000 nines would overflow to infinity, while 79 of them give a
// finite value near 1e79.
TEST(ReadDouble, LongNumbersKeepTheirFirst79Characters) {
  std::string nines(1000, '9');
  std::string copy = nines + ",5";
  std::FILE* in = fmemopen(copy.data(), copy.size(), "r");
  double x = 0, y = 0;
  ASSERT_EQ(read_double(&x, in), 0);
  ASSERT_EQ(read_double(&y, in), 0);
  std::fclose(in);
  EXPECT_EQ(x, std::strtod(std::string(79, '9').c_str(), nullptr));
  EXPECT_EQ(y, 5);
}

// One input with its exact expected output. In trace, M is a move, D a draw and S a pen selection,
// in the order written. The log must match to the last character, including whether it ends in a
// line feed.
struct TraceCase {
  const char* text;
  const char* trace;
  const char* log;
};

void check(const TraceCase& c) {
  SCOPED_TRACE(c.text);
  auto r = run(c.text);
  EXPECT_EQ(r.trace(), c.trace);
  EXPECT_EQ(r.log, c.log);
}

// A move is written only when a draw follows, so "PA1e3,5;" leaves no record and several moves in
// a row leave just the last. PR100,0,0,100 adds up its pairs from 0,0 to 100,100, and the PD0,0
// after it is still relative, so it draws at 100,100. After DF the last point is 3.14159 in both
// axes, hence 4.14159 after PR1,1.
TEST(Dispatch, FramingAndParameterLists) {
  const TraceCase cases[] = {
      {"pa10,20;pd30,40", "M10,20 D30,40", ""},
      {"PA10,20PD30,40;", "M10,20 D30,40", ""},
      {"pa10,20pd30,40", "M10,20 D30,40", ""},
      {"PA 10 20 ; PD 30 40", "M10,20 D30,40", ""},
      {"PA-.5,+3.;PD1,1", "M-0.5,3 D1,1", ""},
      {"PA10-20;PD0,0", "M10,-20 D0,0", ""},
      {"ZZ12,34;PU;PD5,5", "D5,5", ""},
      {"PA1e3,5;", "", "HPGL command error (PA): No second parameter"},
      {"\x1b.(PA1,1;PD2,2", "M1,1 D2,2", ""},
      {"PA1,1;\x1b.I81;;17:PD2,2;", "M1,1 D2,2", ""},
      {"PA1,1;\x1b.@1;2:\x1b.M:\x1b.Y\x1b.)PD2,2;", "M1,1 D2,2", ""},
      {"PA1,1;OP;PG;AF;AH;PD2,2;", "M1,1 D2,2", ""},
      {"PA0,0;PR100,0,0,100;PD0,0", "M100,100 D100,100", ""},
      {"PD;PA100,100;", "D100,100", ""},
      {"IN;PU0,0;PD100,0;", "M0,0 D100,0", ""},
      {"PA5,5;PD6,6;DF;PR1,1;PD0,0", "M5,5 D6,6 M4.14159,4.14159 D4.14159,4.14159", ""},
      {"\xe9\x01PA1,1;#!PD2,2", "M1,1 D2,2", ""},
  };
  for (const auto& c : cases) check(c);
}

// The replacement pen is the remainder by 8 with its sign kept: 9 gives 1, 16 gives 0 and -3 stays
// -3. Fractions are cut off, and a huge number saturates at 2147483647 first, which gives 7.
// Selecting the current pen again writes nothing, but IN forgets the pen, so SP1 after it is
// written once more.
TEST(Dispatch, SelectPen) {
  const TraceCase cases[] = {
      {"SP9;", "S1", "Illegal pen number 9: replaced by 1\n"},
      {"SP0;", "S0", ""},
      {"SP;", "S0", ""},
      {"SP2;SP2;", "S2", ""},
      {"SP2.7;", "S2", ""},
      {"SP16;", "S0", "Illegal pen number 16: replaced by 0\n"},
      {"SP-3;", "S-3", "Illegal pen number -3: replaced by -3\n"},
      {"SP1;IN;SP1;", "S1 S1", ""},
      {"SP1;SP;SP", "S1 S0", ""},
      {"SP"
       "99999999999999999999",
       "S7", "Illegal pen number 2147483647: replaced by 7\n"},
  };
  for (const auto& c : cases) check(c);
}

// The default scaling points are 603,521 and 10603,7721, a span of 10000 by 7200. With
// SC0,100,0,100 the point 50,50 becomes 603 + 5000 = 5603 and 521 + 3600 = 4121. IP with one point
// moves the second along and keeps the span, so 1000,1000 leads to 11000,8200. A span of zero
// width or height is refused and the default points apply; a refused SC leaves plotter units in
// force.
TEST(Dispatch, UserScalingAndScalingPoints) {
  const TraceCase cases[] = {
      {"SC0,100,0,100;PA50,50;PD0,0", "M5603,4121 D603,521", ""},
      {"SC0,100,0,100;SC;PA50,50;PD0,0", "M50,50 D0,0", ""},
      {"IP1000,1000;SC0,100,0,100;PA100,100;PD0,0", "M11000,8200 D1000,1000", ""},
      {"IP0,0,100,100;SC0,1,0,1;PA1,1;PD0,0", "M100,100 D0,0", ""},
      {"IP5,5;IP;SC0,1,0,1;PA1,1;PD0,0", "M10603,7721 D603,521", ""},
      {"IP5,5,5,10;SC0,100,0,100;PA100,100;PD0,0", "M10603,7721 D603,521",
       "HPGL command error (IP): Illegal parameters"},
      {"IP5,5,10,5;", "", "HPGL command error (IP): Illegal parameters"},
      {"SC0,0,0,100;PA50,50;PD0,0", "M50,50 D0,0", "HPGL command error (SC): Illegal parameters"},
      {"SC0,100,5,5;PA50,50;PD0,0", "M50,50 D0,0", "HPGL command error (SC): Illegal parameters"},
      {"sc1,2,3;", "", "HPGL command error (sc): No fourth parameter"},
  };
  for (const auto& c : cases) check(c);
}

// A result of 100 plus n means that the nth parameter is missing, and 100 alone that the values
// are illegal. SI1 stops at its second parameter and gives 102. LT7 is refused although 7 is the
// value of LT_solid; LT without parameters is what selects solid.
TEST(Dispatch, ErrorLinesAndResults) {
  struct Case {
    const char* text;
    int result;
    const char* log;
  };
  const Case cases[] = {
      {"SI1;", 102, "HPGL command error (SI): No second parameter"},
      {"si0,1;", 100, "HPGL command error (si): Illegal parameters"},
      {"SR1,0;", 100, "HPGL command error (SR): Illegal parameters"},
      {"sR1;", 102, "HPGL command error (sR): No second parameter"},
      {"Ip1;", 102, "HPGL command error (Ip): No second parameter"},
      {"IP1,2,3;", 104, "HPGL command error (IP): No fourth parameter"},
      {"SC1;", 102, "HPGL command error (SC): No second parameter"},
      {"SC1,2;", 103, "HPGL command error (SC): No third parameter"},
      {"DI0,0;", 100, "HPGL command error (DI): Illegal parameters"},
      {"DI1;", 102, "HPGL command error (DI): No second parameter"},
      {"dr1;", 102, "HPGL command error (dr): No second parameter"},
      {"CP1;", 102, "HPGL command error (CP): No second parameter"},
      {"ES1;", 102, "HPGL command error (ES): No second parameter"},
      // The drawing instructions log with fixed letters and answer 0.
      {"pd10;", 0, "HPGL command error (PA): No second parameter"},
      {"PR10;", 0, "HPGL command error (PA): No second parameter"},
      {"ar10;", 0, "HPGL command error (AA): No second parameter"},
      {"AA1,2;", 0, "HPGL command error (AA): No third parameter"},
      {"AA0,0,90,0;", 0, "HPGL command error (AA): Illegal parameters"},
      {"AR0,5,90,-5;", 0, "HPGL command error (AA): Illegal parameters"},
      {"CI5,0;", 0, "HPGL command error (CI): Illegal parameters"},
      {"CI50,-10;", 0, "HPGL command error (CI): Illegal parameters"},
      {"ea5;", 0, "HPGL command error (EA): No second parameter"},
      {"LT7;", 0, "Illegal line type:\t7\n"},
      {"LT2,-1;", 0, "Illegal pattern length:\t-1\n"},
      {"\x1bx", 1, ""},
      {"\x1b.Z", 1, ""},
      {"\x1b.A", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = run(c.text);
    // Guards the index below: a run without any result would otherwise read past the end of an
    // empty vector.
    ASSERT_FALSE(r.results.empty());
    EXPECT_EQ(r.results[0], c.result);
    EXPECT_EQ(r.log, c.log);
  }
}

// A mnemonic or escape sequence cut off by the end of input gives no result, whereas an
// instruction whose two letters were read counts even with its parameters or label text
// unfinished.
TEST(Dispatch, EndOfInputInsideAMnemonicOrEscapeSequence) {
  struct Case {
    const char* text;
    std::size_t instructions;  // results before -1
  };
  const Case cases[] = {
      {"\x1b", 0},       {"\x1b.", 0},   {"P", 0},    {"\x1b.I12;", 0}, {";;,,12 ", 0},
      {"PA1,1;\x1b", 1}, {"PA1,1;P", 1}, {"PA1,", 1}, {"LBAB", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text).results.size(), c.instructions);
  }
}

TEST(Dispatch, LineTypeAndTickState) {
  run("LT;");
  EXPECT_EQ(hs.GlobalLineType, LT_solid);
  run("LT-3;");
  EXPECT_EQ(hs.GlobalLineType, LT_ls_ada);
  EXPECT_EQ(hs.CurrentLineType, LT_ls_ada);
  // The default pattern length is 4 percent of the distance from P1 to P2, which is 12322.34 for
  // the default points.
  EXPECT_EQ(hs.cur_pat_len, 0.04 * 12322.34);
  // An illegal type still takes a valid pattern length.
  run("LT3;LT9,2;");
  EXPECT_EQ(hs.GlobalLineType, LT_ls_fix);
  EXPECT_EQ(hs.glb_pat_len, 2 * 12322.34 / 100);
  EXPECT_EQ(hs.cur_pat_len, hs.glb_pat_len);
  run("LT2,0;");
  EXPECT_EQ(hs.glb_pat_len, 0);
  // IP replaces a length set by LT with the default for the new diagonal.
  run("LT2,5;IP0,0,3000,4000;");
  // The new span of 3000 by 4000 has a diagonal of 5000, and 4 percent of that is 200. The 5
  // percent set by LT2,5 does not survive.
  EXPECT_EQ(hs.Diag_P1_P2, 5000);
  EXPECT_EQ(hs.glb_pat_len, 200);
  EXPECT_EQ(hs.cur_pat_len, 200);

  // TL takes percentages and stores fractions. With one parameter the negative tick length becomes
  // 0, and with none both lengths go back to 0.005.
  run("TL5,3;");
  EXPECT_EQ(hs.pos_ticklen, 0.05);
  EXPECT_EQ(hs.neg_ticklen, 0.03);
  run("TL5;");
  EXPECT_EQ(hs.neg_ticklen, 0);
  run("TL5;TL;");
  EXPECT_EQ(hs.pos_ticklen, 0.005);
  EXPECT_EQ(hs.neg_ticklen, 0.005);
}

TEST(Dispatch, ResetRestoresTheStateButNotThePenPosition) {
  // Changes many settings before IN, so that a default found afterwards was restored and not
  // merely left alone.
  run("PA5,5;PD6,6;SC0,1,0,1;IP1,1,2,2;LT2;SP3;SM*;DT!;TL1;IN;");
  EXPECT_EQ(hs.P_last.x, 6);
  EXPECT_EQ(hs.P_last.y, 6);
  EXPECT_EQ(hs.p_last.x, 3.141592653589793);
  EXPECT_EQ(hs.HP_pos.x, 0);
  EXPECT_EQ(hs.P1.x, 603);
  EXPECT_EQ(hs.P2.y, 7721);
  EXPECT_EQ(hs.S2.x, 10603);
  EXPECT_EQ(hs.Q.x, 1);
  EXPECT_EQ(hs.scale_flag, 0);
  EXPECT_EQ(hs.pen, -1);
  EXPECT_EQ(hs.GlobalLineType, LT_solid);
  EXPECT_EQ(hs.Diag_P1_P2, 12322.34);
  EXPECT_EQ(hs.symbol_char, 0);
  EXPECT_EQ(hs.StrTerm, 3);
  EXPECT_EQ(hs.neg_ticklen, 0.005);
  EXPECT_EQ(hs.mv_flag, 0);
  EXPECT_EQ(tp->width, 50);
}

TEST(Dispatch, CharacterSizeAndSpacing) {
  run("SI;");
  // SI sizes are in centimetres, at 400 plotter units each.
  EXPECT_EQ(tp->width, 0.187 * 400);
  EXPECT_EQ(tp->height, 0.269 * 400);
  run("SI-1,2;");
  EXPECT_EQ(tp->width, -400);
  run("SR;");
  EXPECT_EQ(tp->width, 75);
  // SR sizes are percentages of the span from P1 to P2. The defaults give 0.75 percent of 10000 =
  // 75 and 1.5 percent of 7200 = 108. Below, 10 percent of 2000 and 20 percent of 1000 both give
  // 200.
  EXPECT_EQ(tp->height, 108);
  EXPECT_EQ(tp->space, 112.5);
  run("IP0,0,2000,1000;SR10,20;");
  EXPECT_EQ(tp->width, 200);
  EXPECT_EQ(tp->height, 200);

  // Rejected instructions leave the size exactly as it was.
  for (const char* bad : {"SI0,0.3;", "SI1;", "SR0,1;", "IP5,5,5,10;", "IP1;", "IP1,2,3;"}) {
    SCOPED_TRACE(bad);
    run(std::string("SI0.123,0.456;") + bad, true);
    EXPECT_EQ(tp->width, 0.123 * 400);
    EXPECT_EQ(tp->height, 0.456 * 400);
  }
  // IP keeps the size in proportion to the span.
  run("IP0,0,5000,3600;");
  // Halving the span from 10000 by 7200 to 5000 by 3600 halves the reset size of 50 by 54.
  EXPECT_DOUBLE_EQ(tp->width, 25);
  EXPECT_DOUBLE_EQ(tp->height, 27);

  run("ES1,2;");
  EXPECT_EQ(tp->espace, 1);
  EXPECT_EQ(tp->eline, 2);
  // A character normally advances 1.5 widths, 75 units at the reset width of 50. An extra space of
  // 1 doubles that to 150.
  EXPECT_EQ(tp->chardiff.x, 150);
  run("ES1,2;ES1;");
  EXPECT_EQ(tp->espace, 1);
  run("ES1,2;ES;");
  EXPECT_EQ(tp->espace, 0);
  EXPECT_EQ(tp->eline, 0);

  run("SL0.5;");
  EXPECT_EQ(tp->slant, 0.5);
  run("SL0.5;SL;");
  EXPECT_EQ(tp->slant, 0);
}

TEST(Dispatch, LabelOrigin) {
  struct Case {
    const char* text;
    int orig;
  };
  // Fractions are cut off, so 15.9 is origin 15. The value 10 and values outside 1 to 19 fall back
  // to 1.
  const Case cases[] = {{"LO;", 1},    {"LO0;", 1},  {"LO5;", 5},     {"LO10;", 1},
                        {"LO19;", 19}, {"LO20;", 1}, {"LO15.9;", 15}, {"LO-3;", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    run(c.text);
    EXPECT_EQ(tp->orig, c.orig);
  }
}

TEST(Dispatch, LabelDirection) {
  run("PA100,0;DI0,1;");
  EXPECT_EQ(tp->dir, std::atan2(1.0, 0.0));
  EXPECT_EQ(tp->CR_point.x, 100);
  EXPECT_NEAR(tp->chardiff.y, 75, 1e-12);
  // Without parameters only the direction goes back to 0.
  run("DI0,1;PA300,0;DI;");
  EXPECT_EQ(tp->dir, 0);
  EXPECT_EQ(tp->CR_point.x, 300);  // set by PA, not by DI
  run("DI0,1;PA300,0;DR;");
  EXPECT_EQ(tp->dir, 0);
  run("DR1,1;");
  // DR measures its direction in fractions of the span, so 1,1 points along the diagonal of 10000
  // by 7200 and not at 45 degrees as DI1,1 does.
  EXPECT_EQ(tp->dir, std::atan2(7200.0, 10000.0));
  run("DI1,1;DI0,0;");
  EXPECT_EQ(tp->dir, std::atan2(1.0, 1.0));
}

TEST(Dispatch, LabelTextAndTerminator) {
  run("DT*;LBABC*");
  // A printing terminator is kept at the end of the stored label, while the default one, byte 3,
  // is not.
  EXPECT_STREQ(hs.strbuf, "ABC*");
  EXPECT_EQ(hs.StrTerm, '*');
  run("LBAB\x03;");
  EXPECT_STREQ(hs.strbuf, "AB");
  run(std::string("LB") + std::string(200, 'x') + "\x03");
  EXPECT_EQ(std::strlen(hs.strbuf), 150u);
  run("DT*;DT");
  EXPECT_EQ(hs.StrTerm, '*');
  // A terminator above 127 is compared as a byte.
  run("DT\xe9;LBAB\xe9");
  EXPECT_STREQ(hs.strbuf, "AB\xe9");
  // A 10^6-character label keeps 150 characters and the input goes on after it.
  auto r = run(std::string("LB") + std::string(1000000, 'A') + "\x03PA0,0;PD9,9;");
  EXPECT_EQ(std::strlen(hs.strbuf), 150u);
  EXPECT_EQ(hpgl_testing::Replay::text(r.per_cmd.back().back()), "D9,9");
}

TEST(Dispatch, BufferedLabels) {
  std::string direct = run("LBHELLO\x03").trace();
  // Without this check the comparisons below would also pass if no label drew anything at all.
  ASSERT_FALSE(direct.empty());
  EXPECT_EQ(run("WDHELLO\x03PB;").trace(), direct);
  EXPECT_EQ(run("BLAB\x03WDHELLO\x03PB;").trace(), direct);
  // BL and WD draw nothing.
  EXPECT_EQ(run("BLAB\x03WDCD\x03").trace(), "");
}

TEST(Dispatch, LabelSetsTheLastPointButBufferedLabelDoesNot) {
  run("SC0,100,0,100;LBA\x03");
  EXPECT_EQ(hs.HP_pos.x, 75);
  // The label ends at 75,0 in plotter units and p_last holds that point in user units. One user
  // unit is 100 by 72 plotter units here, so x is (75 - 603) / 100 = -5.28.
  EXPECT_DOUBLE_EQ(hs.p_last.x, (75 - 603) / 100.0);
  EXPECT_DOUBLE_EQ(hs.p_last.y, (0 - 521) / 72.0);
  run("PA7,7;BLA\x03PB;");
  EXPECT_EQ(hs.HP_pos.x, 82);
  EXPECT_EQ(hs.p_last.x, 7);
}

TEST(Dispatch, CharacterPlot) {
  // The literal is split after \x03 because C is a hex digit and would become part of the escape.
  // CP without parameters returns to the x where the label began and goes down one line, twice the
  // height of 54.
  run("PA300,0;LBA\x03"
      "CP;");
  EXPECT_EQ(hs.HP_pos.x, 300);
  EXPECT_EQ(hs.HP_pos.y, -108);
  run("CP2,1;");
  // Two character advances of 75 to the right and one line of 108 up. CP moves the pen but leaves
  // p_last at its reset value.
  EXPECT_EQ(hs.HP_pos.x, 150);
  EXPECT_EQ(hs.HP_pos.y, 108);
  EXPECT_EQ(hs.p_last.x, 3.141592653589793);
}

TEST(Dispatch, SymbolMode) {
  auto r = run("SM*;PU100,100;PD200,200;");
  EXPECT_EQ(hs.symbol_char, '*');
  auto recs = r.all();
  int draws = 0, moves = 0;
  for (auto& x : recs) (x.op == 'D' ? draws : moves) += 1;
  // The asterisk has three strokes; it is drawn at both points, with the line between.
  EXPECT_EQ(draws, 7);
  EXPECT_EQ(moves, 7);
  EXPECT_NE(r.trace().find("M100,100 D200,200"), std::string::npos);
  run("SM*;SM;");
  EXPECT_EQ(hs.symbol_char, 0);
  run("SM \t\n\x01#");
  EXPECT_EQ(hs.symbol_char, '#');
}

TEST(Dispatch, UserDefinedCharacter) {
  // 99 puts the pen down and -99 lifts it, so 4,0 is drawn, 0,4 only moved and -4,0 drawn: two
  // draws.
  auto r = run("PA0,0;UC99,4,0,-99,0,4,99,-4,0;");
  int draws = 0;
  for (auto& x : r.all()) draws += x.op == 'D';
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(hs.HP_pos.x, 75);  // one cell on
}

// Every prefix of a file that uses each instruction ends, and everything
// replayed is finite.
TEST(Dispatch, TruncatedInputEndsEverywhere) {
  const std::string full =
      "IN;DF;SP1;PU0,0;PD100,100,200,0;PR10,10;PA0,0;AA100,0,90,5;AR-50,0,-45;CI50;CI30,10;"
      "EA300,300;LT2,1;PD400,0;LT-3;PD0,0;LT;XT;YT;TL1,2;SC0,10,0,10;IP100,100,5000,5000;"
      "SI0.2,0.3;SR1,2;ES0.5,0.5;SL0.2;DI1,1;DR1,0;LO5;LBAB\r\nC\x03;DT*;BLXY*PB;WDQ*;CP1,1;CP;"
      "SM+;PA5,5;SM;UC99,4,0,-99,0,4;OP;PG;AF;AH;\x1b.I81;;17:\x1b.(PU0,0;SP0;";
  // The loop includes length 0 and the full length, so the empty input and the complete text are
  // tested too.
  for (std::size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(full.substr(0, n));
    auto r = run(full.substr(0, n), true, 1000);
    // A count below 1000 shows that the run came to the end of its input instead of going round
    // without end.
    ASSERT_LT(r.results.size(), 1000u);
    for (auto& x : r.all()) {
      ASSERT_TRUE(std::isfinite(x.x));
      ASSERT_TRUE(std::isfinite(x.y));
    }
  }
}

}  // namespace
