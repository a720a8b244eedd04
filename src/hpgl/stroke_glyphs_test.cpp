#include "hpgl/stroke_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "hpgl/chardraw.h"

namespace {

struct Box {
  int x0 = 99, y0 = 99, x1 = -99, y1 = -99;
  void Add(const char* strokes) {
    for (const char* s = strokes; *s; ++s) {
      const GlyphPoint p = glyph_point(static_cast<unsigned char>(*s));
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  }
};

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x800) return s + char(0xC0 | c >> 6) + char(0x80 | (c & 0x3F));
  return s + char(0xE0 | c >> 12) + char(0x80 | (c >> 6 & 0x3F)) + char(0x80 | (c & 0x3F));
}

// The Russian alphabet: А-я and Ё ё.
std::u32string Russian() {
  std::u32string s = U"Ёё";
  for (char32_t c = U'А'; c <= U'я'; ++c) s += c;
  return s;
}

// Every letter is drawn within its cell: the body of a capital from the
// baseline to the cap height, of a small letter to its x-height (ascenders and
// descenders where the letter has them), accents above the body.
TEST(StrokeGlyphs, TheRussianAlphabetStandsInItsBoxes) {
  const std::u32string descend1 = U"ДЦЩдцщ", descend2 = U"руф", tall = U"бф";
  for (char32_t c : Russian()) {
    SCOPED_TRACE(Utf8(c));
    const auto g = stroke_glyph(c);
    ASSERT_TRUE(g);
    ASSERT_TRUE(*g->body);
    Box body;
    body.Add(g->body);
    const bool capital = c <= U'Я' || c == U'Ё';
    const int top = capital || tall.find(c) != std::u32string::npos ? 6 : 4;
    const int bottom = descend1.find(c) != std::u32string::npos   ? -1
                       : descend2.find(c) != std::u32string::npos ? -2
                                                                  : 0;
    EXPECT_EQ(top, body.y1);
    EXPECT_EQ(bottom, body.y0);
    EXPECT_GE(body.x0, 0);
    EXPECT_LE(body.x0, 1);  // с is the Latin c, which stands a unit in
    EXPECT_GE(body.x1, 3);
    EXPECT_LE(body.x1, 5);
    // The first point of a glyph is where the pen goes down first: a move.
    EXPECT_FALSE(glyph_point(static_cast<unsigned char>(*g->body)).draw);
    if (*g->accent) {
      Box accent;
      accent.Add(g->accent);
      EXPECT_GT(accent.y0, body.y1);
      EXPECT_LE(accent.y1, body.y1 + 2);
      EXPECT_FALSE(glyph_point(static_cast<unsigned char>(*g->accent)).draw);
    }
  }
}

TEST(StrokeGlyphs, LettersOfTheLatinShapeShareItsStrokes) {
  const std::pair<char32_t, char> shared[] = {
      {U'А', 'A'}, {U'В', 'B'}, {U'Е', 'E'}, {U'К', 'K'}, {U'М', 'M'}, {U'Н', 'H'}, {U'О', 'O'},
      {U'Р', 'P'}, {U'С', 'C'}, {U'Т', 'T'}, {U'Х', 'X'}, {U'а', 'a'}, {U'е', 'e'}, {U'о', 'o'},
      {U'р', 'p'}, {U'с', 'c'}, {U'у', 'y'}, {U'х', 'x'}, {U'Ё', 'E'}, {U'ё', 'e'}, {U'é', 'e'},
      {U'Ö', 'O'}, {U'ñ', 'n'}};
  for (const auto& [c, latin] : shared) {
    SCOPED_TRACE(Utf8(c));
    const auto g = stroke_glyph(c);
    ASSERT_TRUE(g);
    EXPECT_EQ(charset0[static_cast<unsigned char>(latin)], g->body);
  }
  // No two letters of the alphabet look alike, capital and small apart.
  std::set<std::string> seen;
  for (char32_t c : Russian()) {
    const auto g = stroke_glyph(c);
    EXPECT_TRUE(seen.insert(std::string(g->body) + "|" + g->accent).second) << Utf8(c);
  }
}

TEST(StrokeGlyphs, AsciiIsTheLabelFontAndTheRestIsLookedUp) {
  for (char32_t c : {U'A', U'~', U' ', U'\x01'}) {
    const auto g = stroke_glyph(c);
    ASSERT_TRUE(g);
    EXPECT_EQ(charset0[c], g->body);
    EXPECT_STREQ("", g->accent);
  }
  for (char32_t c : {U'°', U'±', U'×', U'µ', U'«', U'»', U'—', U'№', U'ç', U'ÿ', U'\u00A0'})
    EXPECT_TRUE(stroke_glyph(c)) << Utf8(c);
  EXPECT_STREQ("", stroke_glyph(U'\u00A0')->body);
  for (char32_t c : {U'\u0080', U'\u00A4', U'\u4E2D', U'\uFFFD', U'\U0001F600', char32_t{0x110000}})
    EXPECT_FALSE(stroke_glyph(c)) << static_cast<unsigned>(c);
}

}  // namespace
