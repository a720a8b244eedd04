/*
 * Reads a small drawing through ReadSvg, applies a pen mapping to it and compares the result,
 * flattened to one string, with the expected one. Mapping cases start from a freshly read drawing,
 * so no choice carries over into the next. A second table checks PenOfLayer alone, without a
 * drawing.
 */
#include "svg/svgpens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "svg/svgcontent.h"
#include "svg/svgreader.h"

namespace {

// Three lines: one in the layer "Outline" (black), one red, one blue.
const char* kDrawing =
    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' "
    "width='10mm' height='10mm' viewBox='0 0 10 10'>"
    "<g inkscape:groupmode='layer' inkscape:label='Outline'><path d='M0 1 H9' stroke='black'/></g>"
    "<path d='M0 2 H9' stroke='#ff0000'/><path d='M0 3 H9' stroke='#0000ff'/></svg>";

const char* Untranslated(const char* text) { return text; }

// Each line as "pen@y", then each notice in brackets.
std::string Chosen(const char* mapping) {
  SvgContent c;
  ReadSvg(kDrawing, std::string(kDrawing).size(), c);
  SvgPenChoice choice;
  if (!ParsePenChoice(mapping, choice)) return "refused";
  ApplyPenChoice(choice, c);
  std::string s;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    // Pens are stored from zero and shown from one. The viewBox makes a user unit 1 mm, so the
    // rounded y tells which line this is.
    s += (s.empty() ? "" : " ") + std::to_string(c.lines[i].pen + 1) + "@" +
         std::to_string(std::lround(c.points[c.lines[i].first].y));
    // A line left after others are dropped must still span its own two points.
    EXPECT_EQ(2u, c.End(i) - c.lines[i].first);
  }
  // With no line left the string begins with this blank, as in the "only=7" case.
  for (const SvgNote& n : c.notices) s += " [" + n.Shown(Untranslated) + "]";
  return s;
}

TEST(SvgPens, ChoosesPensAndWhatIsDrawn) {
  struct Case {
    // "only" goes by the pens after reassignment: "Outline=2,only=2" keeps the black line, moved
    // to pen 2, beside the red one already there.
    const char* mapping;
    const char* lines;
  } cases[] = {
      {"#ff0000=3", "1@1 3@2 4@3"},
      {"#f00=3,Outline=5", "5@1 3@2 4@3"},
      {"#000=6", "6@1 2@2 4@3"},
      {"only=4", "4@3"},
      {"only=Outline", "1@1"},
      {"#ff0000=6,only=6,Outline", "1@1 6@2"},
      {"Outline=2,only=2", "2@1 2@2"},
      // What meets no element is told.
      {"only=7", " [в чертеже нет пера: 7]"},
      {"#00ff00=2,Inner=3,only=1,Inner,9",
       "1@1 [в чертеже нет цвета или слоя: #00ff00] [в чертеже нет цвета или слоя: Inner] "
       "[в чертеже нет пера: 9]"},
      {"", "refused"},
      {"only=", "refused"},
      {"#ff0000", "refused"},
      {"#ff00=2", "refused"},
      {"Outline=0", "refused"},
      {"Outline=256", "refused"},
      {"=2", "refused"},
      {"#ff0000=2,,Outline=1", "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapping);
    EXPECT_EQ(c.lines, Chosen(c.mapping));
  }
}

TEST(SvgPens, NamesPensByLayerLabels) {
  struct Case {
    const char* label;
    // Counted from zero, so "12-hatch" gives 11; -1 means the label names no pen, as with "0" or
    // "2nd".
    int pen;
  } cases[] = {{"2", 1}, {"2 red", 1}, {"Pen 2", 1}, {"pen3", 2}, {"12-hatch", 11},
               {"Outline", -1}, {"2nd", -1}, {"0", -1}, {"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.pen, PenOfLayer(c.label));
  }
}

}  // namespace
