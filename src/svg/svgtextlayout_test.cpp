/*
 * Checks the UTF-8 decoding and the placing of characters against fixed results. The layout tests
 * are tables of cases: a case's build function opens elements and adds text, Placed then finishes
 * the layout and writes what came out as one line, and that line is compared whole. An expected
 * line therefore fixes the order, the positions to 0.01, the turns to a whole degree and which
 * characters are left out.
 */
#include "svg/svgtextlayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

TEST(DecodeUtf8, BadSequencesBecomeReplacementCharacters) {
  // A hex escape takes every hex digit after it, so a letter directly following one has to lie
  // outside a to f, as z does here.
  const std::pair<const char*, std::u32string> cases[] = {
      {"Az", U"Az"},
      {"\xD0\x81\xD0\xB6 \xE2\x84\x96 \xF0\x9F\x98\x80", U"Ёж № \U0001F600"},
      {"a\x80z", U"a\uFFFDz"},                      // a stray continuation byte
      {"\xC0\x80", U"\uFFFD"},                      // an overlong NUL
      {"\xED\xA0\x80", U"\uFFFD"},                  // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},              // beyond U+10FFFF
      {"\xFF", U"\uFFFD"},
      {"\xE2\x84z", U"\uFFFDz"},                    // cut short by an ASCII letter
      {"\xD0", U"\uFFFD"},                          // cut short by the end
  };
  for (const auto& [bytes, chars] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(chars, DecodeUtf8(bytes));
  }
  EXPECT_EQ("Ёж № \xEF\xBF\xBD", EncodeUtf8(U"Ёж № \uFFFD"));
}

SvgTextLists X(std::vector<double> x, std::vector<double> y = {}) { return {x, y, {}, {}, {}}; }

// "c x,y angle" for each character placed, to 0.01.
std::string Placed(SvgTextLayout& l) {
  std::string s;
  for (const SvgPlacedChar& c : l.Finish()) {
    char t[80];
    // Adding 0.0 turns a negative zero into a positive one; it would otherwise print as -0.00 and
    // break the comparison.
    std::snprintf(t, sizeof t, "%s%s %.2f,%.2f %.0f", s.empty() ? "" : " | ",
                  EncodeUtf8(std::u32string(1, c.code)).c_str(), c.x + 0.0, c.y + 0.0, c.angle + 0.0);
    s += t;
  }
  return s;
}

// Each character advances 10.
struct Case {
  const char* what;
  std::function<void(SvgTextLayout&)> build;
  const char* placed;
};

template <std::size_t N>
void ExpectPlaced(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A layout keeps its text position, open elements and characters between calls, so each case
    // needs a new one.
    SvgTextLayout l;
    c.build(l);
    EXPECT_EQ(c.placed, Placed(l));
  }
}

TEST(SvgTextLayout, PlacesCharactersAsSvgDoes) {
  const auto S = SvgAnchor::Start, M = SvgAnchor::Middle, E = SvgAnchor::End;
  const Case cases[] = {
      {"x and y lists, the rest flowing on",
       [=](SvgTextLayout& l) { l.Open(X({5, 50}, {7})); l.Add("abc", 10, S, 0); },
       "a 5.00,7.00 0 | b 50.00,7.00 0 | c 60.00,7.00 0"},
      {"dx and dy lists add to the position",
       [=](SvgTextLayout& l) { l.Open({{0}, {0}, {1, 2}, {0, 3}, {}}); l.Add("abc", 10, S, 0); },
       "a 1.00,0.00 0 | b 13.00,3.00 0 | c 23.00,3.00 0"},
      {"the last rotation holds on",
       [=](SvgTextLayout& l) { l.Open({{}, {}, {}, {}, {10, 20}}); l.Add("abc", 10, S, 0); },
       "a 0.00,0.00 10 | b 10.00,0.00 20 | c 20.00,0.00 20"},
      {"a tspan's own values first, then the text's by the same character",
       [=](SvgTextLayout& l) {
         // The text's lists count the tspan's characters too: b takes the tspan's own 40, c finds
         // no second value there and takes the text's third, 200, and d takes the fourth, 300.
         l.Open({{0, 100, 200, 300}, {}, {}, {}, {5}});
         l.Add("a", 10, S, 0);
         l.Open({{40}, {}, {}, {}, {}});
         l.Add("bc", 10, S, 1);
         l.Close();
         l.Add("d", 10, S, 0);
       },
       "a 0.00,0.00 5 | b 40.00,0.00 5 | c 200.00,0.00 5 | d 300.00,0.00 5"},
      {"white space collapsed across tspans, trailing space dropped",
       [=](SvgTextLayout& l) {
         l.Open(X({0, 100, 200}));
         l.Add("  a \n", 10, S, 0);
         l.Open({});
         l.Add("  b  ", 10, S, 0);
         l.Close();
       },
       "a 0.00,0.00 0 |   100.00,0.00 0 | b 200.00,0.00 0"},
      {"xml:space preserve keeps every space, line ends and tabs turned into spaces",
       [=](SvgTextLayout& l) { l.Open({}); l.Add(" a\t\nb ", 10, E, 0, true); },
       "  -60.00,0.00 0 | a -50.00,0.00 0 |   -40.00,0.00 0 |   -30.00,0.00 0 | b -20.00,0.00 0 |   -10.00,0.00 0"},
      {"each absolute position a chunk of its own, anchored by its first character",
       [=](SvgTextLayout& l) {
         // Three chunks: a and b are 10 wide each and move back by half, to 95 and 195; cd is 20
         // wide and ends at 300, so c stands at 280.
         l.Open(X({100, 200}));
         l.Add("ab", 10, M, 0);
         l.Open(X({300}));
         l.Add("cd", 10, E, 0);
       },
       "a 95.00,0.00 0 | b 195.00,0.00 0 | c 280.00,0.00 0 | d 290.00,0.00 0"},
      {"each absolute y begins a chunk too",
       [=](SvgTextLayout& l) { l.Open(X({0}, {0, 0, 20})); l.Add("abc", 10, E, 0); },
       "a -10.00,0.00 0 | b 0.00,0.00 0 | c 10.00,20.00 0"},
  };
  ExpectPlaced(cases);
}

// Along a path each glyph's middle is at its advance on the path, the glyph
// turned to the path's direction there.
TEST(SvgTextLayout, PlacesCharactersAlongAPath) {
  const auto S = SvgAnchor::Start, M = SvgAnchor::Middle;
  // Right 30 from (0,0), then down 30.
  auto corner = [] { return std::vector<std::vector<SvgPoint>>{{{0, 0}, {30, 0}, {30, 30}}}; };
  // The path is 60 long. In the first case d covers 30 to 40: its middle at 35 lies 5 down the
  // second leg, and stepping back 5 along that leg gives 30,0. The middle of g would be at 65, so
  // it is left out. In the second case b starts at 30 + 10 + 5 = 45, and its dy of 2 goes across
  // the downward direction, taking x from 30 to 28.
  const Case cases[] = {
      {"round a corner, what is past the end left out",
       [=](SvgTextLayout& l) { l.Open({}); l.OpenPath({}, corner(), 0, false); l.Add("abcdefg", 10, S, 0); },
       "a 0.00,0.00 0 | b 10.00,0.00 0 | c 20.00,0.00 0 | d 30.00,0.00 90 | e 30.00,10.00 90 | f 30.00,20.00 90"},
      {"a start offset in percent, dx along and dy across",
       [=](SvgTextLayout& l) { l.OpenPath({{}, {}, {0, 5}, {0, 2}, {}}, corner(), 50, true); l.Add("ab", 10, S, 0); },
       "a 30.00,0.00 90 | b 28.00,15.00 90"},
      {"anchored in its middle at the start offset, a rotation added to the path's",
       [=](SvgTextLayout& l) { l.OpenPath({{}, {}, {}, {}, {45}}, corner(), 30, false); l.Add("ab", 10, M, 0); },
       "a 20.00,0.00 45 | b 30.00,0.00 135"},
      {"a text's own x places it, not the path's characters; the text goes on after the path",
       [=](SvgTextLayout& l) {
         // The 500 belongs to a, which the path places instead; b goes on from a's end at 10,0.
         l.Open(X({500}));
         l.OpenPath({}, corner(), 0, false);
         l.Add("a", 10, S, 0);
         l.Close();
         l.Add("b", 10, S, 0);
       },
       "a 0.00,0.00 0 | b 10.00,0.00 0"},
      {"a start offset in the units of the path's own length",
       [=](SvgTextLayout& l) { l.OpenPath({}, corner(), 1, false, 2); l.Add("a", 10, S, 0); },
       "a 30.00,0.00 90"},
      {"before the path's start nothing",
       [=](SvgTextLayout& l) { l.OpenPath({{}, {}, {-15}, {}, {}}, corner(), 0, false); l.Add("ab", 10, S, 0); },
       "b -5.00,0.00 0"},
  };
  ExpectPlaced(cases);
}

}  // namespace
