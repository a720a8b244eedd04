/*
 * Runs the SVG reader over small documents built as strings and checks what it draws, what it
 * refuses and what it warns about. Most tests wrap a body in an svg element with Doc, read it with
 * Read, and turn the result into a short text (Lines, Drawn, Pens or TextDrawn) that is compared
 * with the text in a table row. The table loops put the row's name in the failure trace, so a new
 * case is usually just a new row. On the default page one user unit is one millimetre, so the
 * numbers in a body can be compared directly with the numbers expected. Tests of curve flattening,
 * progress and dashing look at points, shares and notices as well.
 */
#include "svg/svgreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// With a bound of elements low enough to be reached quickly.
SvgContent Read(const std::string& xml) {
  // A fresh SvgContent for each call, so nothing from an earlier document can reach a later
  // comparison.
  SvgContent c;
  // The bound of 100000 has to stay above the largest document that is meant to be read, the 30000
  // paths of the progress test, and far below what the multiplying uses would expand to, or that
  // case would take long to fail.
  ReadSvg(xml.data(), xml.size(), c, 100000);
  return c;
}

// "pen: x,y x,y | pen: ..." in mm to 0.01.
std::string Lines(const SvgContent& c) {
  // Polylines are joined with " | " and points with a space, so a split or merged polyline changes
  // the text even when the points are the same. A document that draws nothing gives the empty
  // string.
  std::string s;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    if (i) s += " | ";
    // Pens are counted from 0 in the content and from 1 in the expected texts, so pen 0 is printed
    // as "1:".
    s += std::to_string(c.lines[i].pen + 1) + ":";
    // A line holds the index of its first point in the shared array of points, and End(i) is the
    // index after its last one.
    for (std::size_t p = c.lines[i].first; p < c.End(i); ++p) {
      char t[64];
      // Adding 0.0 turns a negative zero into a plain zero. Without it a coordinate of -0.0 would
      // be printed as "-0.00" and would not match the "0.00" in the tables.
      std::snprintf(t, sizeof t, " %.2f,%.2f", c.points[p].x + 0.0, c.points[p].y + 0.0);
      s += t;
    }
  }
  return s;
}

// The page and the viewBox have the same proportion, 100 to 50, so the scale is exactly 1 on both
// axes and there is no offset from centring. Changing either one alters nearly every expected
// number below.
const char* kPage = "width='100mm' height='50mm' viewBox='0 0 100 50'";

std::string Doc(const std::string& body, const std::string& svg = kPage) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
         "xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' " +
         svg + ">" + body + "</svg>";
}

// Each case: the svg element's attributes, its content, the polylines drawn.
struct Case {
  // Shown only in the trace of a failed check; it takes no part in the reading.
  const char* what;
  // Attributes put into the svg start tag as they stand. An empty string leaves the page without a
  // size or a viewBox.
  const char* svg;
  const char* body;
  // The expected text, whose format depends on the test that runs the table: Lines for the
  // geometry and dash tables, Drawn for the edge cases. In the geometry table the word "round" is
  // a marker that selects a separate check.
  const char* lines;
};

// Expected numbers follow from the scale and the offset. A viewBox of 10 by 10 on 100 by 50 mm
// takes the smaller scale, min(10, 5) = 5, so it is 50 mm wide and starts at (100 - 50) / 2 = 25:
// H10 runs from 25 to 75. In the turned viewport the line passes through the centre (50, 25) of a
// square with half side 10, and the cuts lie 10 * cos 45° = 7.07 from it on both axes, at
// 42.93,17.93 and 57.07,32.07.
const Case kGeometry[] = {
    {"user units are mm through the viewBox", kPage,
     "<path d='M10 10 L20 10 20 20' stroke='black' fill='none'/>",
     "1: 10.00,10.00 20.00,10.00 20.00,20.00"},
    {"px without a viewBox, 96 to the inch", "width='1in' height='1in'",
     "<path d='M0 0 H96' stroke='black'/>", "1: 0.00,0.00 25.40,0.00"},
    {"cm, pt and pc sizes with a viewBox scale", "width='10cm' height='72pt' viewBox='0 0 10 2.54'",
     "<path d='M1 1 h1' stroke='black'/>", "1: 10.00,10.00 20.00,10.00"},
    {"a viewBox of another aspect is centred (xMidYMid meet)", "width='100mm' height='50mm' viewBox='0 0 10 10'",
     "<path d='M0 0 H10' stroke='black'/>", "1: 25.00,0.00 75.00,0.00"},
    {"preserveAspectRatio none stretches", "width='100mm' height='50mm' viewBox='0 0 10 10' preserveAspectRatio='none'",
     "<path d='M0 10 H10' stroke='black'/>", "1: 0.00,50.00 100.00,50.00"},
    {"no size: the viewBox's, in px", "viewBox='0 0 96 96'",
     "<path d='M0 0 H96' stroke='black'/>", "1: 0.00,0.00 25.40,0.00"},
    {"the outermost svg's x and y do not move the page", "x='50' y='50' width='100mm' height='50mm' viewBox='0 0 100 50'",
     "<path d='M1 1 H2' stroke='black'/>", "1: 1.00,1.00 2.00,1.00"},
    {"group transforms compose", kPage,
     "<g transform='translate(10 5)'><g transform='scale(2)'><path d='M1 1 L2 1' stroke='black'/></g></g>",
     "1: 12.00,7.00 14.00,7.00"},
    {"a nested svg places its viewBox at x, y", kPage,
     "<svg x='10' y='10' width='20' height='20' viewBox='0 0 2 2'><path d='M0 0 H2' stroke='black'/></svg>",
     "1: 10.00,10.00 30.00,10.00"},
    {"percentages of the viewport", kPage, "<line x1='0' y1='50%' x2='50%' y2='50%' stroke='black'/>",
     "1: 0.00,25.00 50.00,25.00"},
    {"relative commands and closing", kPage, "<path d='m10 10 h10 v10 z m5 5 l1 0' stroke='black'/>",
     "1: 10.00,10.00 20.00,10.00 20.00,20.00 10.00,10.00 | 1: 15.00,15.00 16.00,15.00"},
    {"a drawing after a close starts again at the subpath's start", kPage,
     "<path d='M10 10 h10 z l0 10' stroke='black'/>",
     "1: 10.00,10.00 20.00,10.00 10.00,10.00 | 1: 10.00,10.00 10.00,20.00"},
    {"polygon closes, polyline does not", kPage,
     "<polygon points='0,0 10,0 10,10' stroke='black'/><polyline points='20,0 30,0' stroke='black'/>",
     "1: 0.00,0.00 10.00,0.00 10.00,10.00 0.00,0.00 | 1: 20.00,0.00 30.00,0.00"},
    {"a filled open subpath is outlined back to its start, a stroked one is not", kPage,
     "<path d='M0 0 H10 V10 M20 0 H30 V10' fill='red' stroke='black'/>"
     "<polyline points='40,0 50,0 50,10' fill='none' stroke='black'/>",
     "1: 0.00,0.00 10.00,0.00 10.00,10.00 0.00,0.00 | 1: 20.00,0.00 30.00,0.00 30.00,10.00 20.00,0.00"
     " | 1: 40.00,0.00 50.00,0.00 50.00,10.00"},
    {"a filled subpath without an area is not drawn again", kPage,
     "<path d='M0 0 H10 H5' fill='red' stroke='black'/>", "1: 0.00,0.00 10.00,0.00 5.00,0.00"},
    {"use places a defined path at x, y", kPage,
     "<defs><path id='p' d='M0 0 H5' stroke='black'/></defs><use xlink:href='#p' x='10' y='20'/>",
     "1: 10.00,20.00 15.00,20.00"},
    {"use with SVG 2's plain href, after the use's transform", kPage,
     "<defs><path id='p' d='M0 0 H5' stroke='black'/></defs><use href='#p' x='1' transform='translate(10 0)'/>",
     "1: 11.00,0.00 16.00,0.00"},
    {"use of a symbol maps its viewBox to the use's size", kPage,
     "<symbol id='s' viewBox='0 0 1 1'><path d='M0 0 H1' stroke='black'/></symbol>"
     "<use xlink:href='#s' x='10' y='10' width='20' height='20'/>",
     "1: 10.00,10.00 30.00,10.00"},
    {"a symbol or defs alone draws nothing", kPage,
     "<symbol id='s'><path d='M0 0 H1' stroke='black'/></symbol><defs><path d='M0 0 H1' stroke='black'/></defs>",
     ""},
    {"a rect with rx only rounds both ways, clamped at half the side", kPage,
     "<rect width='10' height='4' rx='3' stroke='black' fill='none'/>", "round"},
    {"display none hides the subtree", kPage,
     "<g display='none'><path d='M0 0 H1' stroke='black' visibility='visible'/></g>", ""},
    {"visibility hidden is inherited, a child may be visible", kPage,
     "<g visibility='hidden'><path d='M0 0 H1' stroke='black'/><path d='M0 1 H1' stroke='black' visibility='visible'/></g>",
     "1: 0.00,1.00 1.00,1.00"},
    {"switch draws its first child only", kPage,
     "<switch><path d='M0 0 H1' stroke='black'/><path d='M0 1 H1' stroke='black'/></switch>",
     "1: 0.00,0.00 1.00,0.00"},
    {"elements of another namespace are passed over", kPage,
     "<metadata><path d='M0 0 H1' stroke='black'/></metadata><foo:g xmlns:foo='urn:x'><path d='M0 2 H1' stroke='black'/></foo:g>",
     ""},
    {"a negative width is an error: not drawn", kPage,
     "<rect width='-10' height='4' stroke='black'/><circle r='-1' stroke='black'/>", ""},
    {"a missing required size draws nothing", kPage, "<rect height='4' stroke='black'/><circle cx='3' stroke='black'/>",
     ""},
    {"the outermost svg clips nothing: the sheet does", kPage,
     "<path d='M-10 1 H200' stroke='black'/>", "1: -10.00,1.00 200.00,1.00"},
    {"a nested svg clips to its viewport", kPage,
     "<svg x='10' y='10' width='20' height='20'><path d='M-50 5 H150 V10' stroke='black' fill='none'/></svg>",
     "1: 10.00,15.00 30.00,15.00"},
    {"overflow visible or auto does not clip", kPage,
     "<svg x='10' width='20' height='20' overflow='visible'><path d='M-5 5 H25' stroke='black'/></svg>"
     "<svg x='10' width='20' height='20' style='overflow:auto'><path d='M-5 6 H25' stroke='black'/></svg>",
     "1: 5.00,5.00 35.00,5.00 | 1: 5.00,6.00 35.00,6.00"},
    {"a use of a symbol clips to the use's size", kPage,
     "<symbol id='s' viewBox='0 0 10 10'><path d='M-5 5 H15' stroke='black'/></symbol>"
     "<use xlink:href='#s' x='10' y='10' width='20' height='20'/>",
     "1: 10.00,20.00 30.00,20.00"},
    {"a turned viewport clips to its turned square", kPage,
     "<g transform='rotate(45 50 25)'><svg x='40' y='15' width='20' height='20'>"
     "<path d='M-50 10 H150' stroke='black'/></svg></g>",
     "1: 42.93,17.93 57.07,32.07"},
    {"nested viewports clip within each other, a path leaving and coming back in two pieces", kPage,
     "<svg x='10' y='10' width='20' height='20'><svg x='-100' y='5' width='1000' height='5'>"
     "<path d='M-50 0 H150 V3 H-50' stroke='black' fill='none'/></svg></svg>",
     "1: 10.00,15.00 30.00,15.00 | 1: 30.00,18.00 10.00,18.00"},
    {"a clip path of one rectangle clips as a viewport, in the user space of the element it clips", kPage,
     "<defs><clipPath id='c'><rect x='10' y='5' width='20' height='10'/></clipPath></defs>"
     "<g clip-path='url(#c)'><path d='M0 10 H50' stroke='black'/></g>"
     "<path d='M0 7 H50' stroke='black' transform='translate(5 0)' clip-path='url(#c)'/>"
     "<svg x='20' width='50' height='50'><path d='M0 10 H50' stroke='black' clip-path='url(#c)'/></svg>",
     "1: 10.00,10.00 30.00,10.00 | 1: 15.00,7.00 35.00,7.00 | 1: 30.00,10.00 50.00,10.00"},
    {"a clip path of no area, or naming nothing", kPage,
     "<clipPath id='c'><rect width='0' height='10'/></clipPath><path d='M0 5 H50' stroke='black' clip-path='url(#c)'/>"
     "<path d='M0 6 H50' stroke='black' clip-path='url(#none)'/>",
     "1: 0.00,6.00 50.00,6.00"},
    {"path data is drawn up to an error in it", kPage, "<path d='M0 0 H5 L 3 x 9 9' stroke='black'/>",
     "1: 0.00,0.00 5.00,0.00"},
};

// Written out in full because Doc always declares the SVG namespace, and the point here is a root
// and children that have none.
TEST(SvgReader, TakesElementsWithoutANamespaceForSvg) {
  SvgContent got = Read("<svg width='10mm' height='10mm' viewBox='0 0 10 10'><g><path d='M0 0 H1' stroke='black'/></g></svg>");
  EXPECT_EQ("1: 0.00,0.00 1.00,0.00", Lines(got));
}

// Goes through the geometry table and compares the polylines as text, apart from the rounded rect.
// Its points depend on how the curve is flattened, so it is checked by its extent and by how deep
// the corner is cut.
TEST(SvgReader, Geometry) {
  for (const Case& c : kGeometry) {
    SCOPED_TRACE(c.what);
    SvgContent got = Read(Doc(c.body, c.svg));
    // Not fatal, so the comparison below still runs and shows what was drawn along with the
    // failure detail.
    EXPECT_FALSE(got.Failed()) << got.failure.detail;
    // Made a std::string first, because == between two char pointers would compare addresses and
    // not the characters.
    if (std::string(c.lines) == "round") {
      // Unlike the EXPECT checks, a failed ASSERT leaves the whole test, so the rows after this
      // one are not run.
      ASSERT_EQ(1u, got.lines.size());
      // The box starts inside out, so the first point sets all four sides without a special case.
      double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
      for (const SvgPoint& p : got.points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      }
      // Rounding cuts only the corners. The straight parts of the sides still reach x = 0, x = 10
      // and y = 4, so the extent is that of the plain rect.
      EXPECT_NEAR(0, minX, 1e-9);
      EXPECT_NEAR(10, maxX, 1e-9);
      EXPECT_NEAR(4, maxY, 1e-9);
      // ry = rx = 3, then ry clamped to 2 (half the height): the corner at (0, 0)
      // is cut by the quarter of the ellipse of radii 3 and 2 about (3, 2).
      double nearest = 1e9, corner = 1e9;
      // The smallest distance from the flattened outline's points to the corner at the origin. A
      // square corner would give 0, and a wrong pair of radii would give another distance than the
      // ellipse does.
      for (const SvgPoint& p : got.points) nearest = std::min(nearest, std::hypot(p.x, p.y));
      // Samples the true quarter ellipse from (0, 2) at t = 0 to (3, 0) at t = pi / 2, about
      // 1.571. Running on to 1.6 covers the end of the quarter, and the few points past it are
      // farther from the origin, so they cannot lower the minimum.
      for (double t = 0; t < 1.6; t += 1e-4)
        corner = std::min(corner, std::hypot(3 - 3 * std::cos(t), 2 - 2 * std::sin(t)));
      // Only the vertices were measured, and they need not include the point of the ellipse
      // nearest the corner, so the two distances may differ by the flattening tolerance.
      EXPECT_NEAR(corner, nearest, kSvgTolerance);
      continue;
    }
    // The right side is a std::string, so the characters are compared even though the table holds
    // a char pointer.
    EXPECT_EQ(c.lines, Lines(got));
  }
}

// What a document draws: its page, and its strokes with their points and the
// box around them, in mm to 0.01.
std::string Drawn(const SvgContent& c) {
  // Preset to the text for an unknown page, which stays in place when pageKnown is false. Width
  // and height are then not printed at all.
  char page[64] = "page unknown";
  if (c.pageKnown) std::snprintf(page, sizeof page, "page %.2f x %.2f", c.width, c.height);
  // An inverted box, so that any real point replaces the limits. It must not be printed while it
  // is still in this state.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const SvgPoint& p : c.points) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  char t[160];
  // The number of points pins how finely curves are flattened: a change in the subdivision shows
  // up here even when the box stays the same.
  std::snprintf(t, sizeof t, "%s; %zu strokes, %zu points", page, c.lines.size(), c.points.size());
  std::string s = t;
  // Without points the box still holds its starting values of plus and minus 1e9, so the text ends
  // after the counts.
  if (c.points.empty()) return s;
  std::snprintf(t, sizeof t, ": %.2f,%.2f %.2f,%.2f", x0 + 0.0, y0 + 0.0, x1 + 0.0, y1 + 0.0);
  return s + t;
}

// Sizes, units and references, drawn as a conforming renderer draws them.
// A renderer takes an invalid value as not given: a negative size of the page,
// a negative or "auto" radius of a rect (SVG 2; SVG 1.1 drew nothing).
TEST(SvgReader, EdgeCasesAsARendererDrawsThem) {
  // Traces of some rows: a radius of 10% is of sqrt(100² + 50²) / sqrt(2) = 79.06, so 7.91, and
  // the circle about x = 50 spans 42.09 to 57.91. An em of 15pt is 20 px, and larger than medium
  // is 16 * 1.2 = 19.2. The sliced viewport scales by max(2, 1) = 2, which makes a circle of
  // radius 10 about (20, 15), cut at y = 10 and y = 20. Its outline starts at the right end, so
  // the right side counts as two strokes and the left side as one.
  const Case cases[] = {
      {"no size: the viewBox's, in px", "viewBox='0 0 96 48'", "<path d='M0 0 H96' stroke='black'/>",
       "page 25.40 x 12.70; 1 strokes, 2 points: 0.00,0.00 25.40,0.00"},
      {"no height: the width's in the viewBox's proportion", "width='100mm' viewBox='0 0 10 5'",
       "<path d='M0 5 H10' stroke='black'/>", "page 100.00 x 50.00; 1 strokes, 2 points: 0.00,50.00 100.00,50.00"},
      {"no width: the height's in the viewBox's proportion", "height='5cm' viewBox='0 0 10 5'",
       "<path d='M0 5 H10' stroke='black'/>", "page 100.00 x 50.00; 1 strokes, 2 points: 0.00,50.00 100.00,50.00"},
      {"a negative height is left out", "width='100mm' height='-5mm' viewBox='0 0 10 5'",
       "<path d='M0 5 H10' stroke='black'/>", "page 100.00 x 50.00; 1 strokes, 2 points: 0.00,50.00 100.00,50.00"},
      {"neither size nor viewBox: no page", "", "<path d='M0 0 H96' stroke='black'/>",
       "page unknown; 1 strokes, 2 points: 0.00,0.00 25.40,0.00"},
      {"a width or height of 0 draws nothing", kPage,
       "<rect width='0' height='5' stroke='black'/><svg width='0'><path d='M0 0 H9' stroke='black'/></svg>",
       "page 100.00 x 50.00; 0 strokes, 0 points"},
      {"percentages of the viewport: x of its width, r of its diagonal over root 2", kPage,
       "<circle cx='50%' cy='50%' r='10%' stroke='black' fill='none'/>",
       "page 100.00 x 50.00; 1 strokes, 77 points: 42.09,17.09 57.91,32.91"},
      {"percentages in a nested viewport are of it", kPage,
       "<svg x='50' width='20' height='10'><line x1='0' y1='100%' x2='50%' y2='100%' stroke='black'/></svg>",
       "page 100.00 x 50.00; 1 strokes, 2 points: 50.00,10.00 60.00,10.00"},
      {"em and ex of the element's own font size", kPage,
       "<rect width='2em' height='1ex' font-size='10' stroke='black' fill='none'/>",
       "page 100.00 x 50.00; 1 strokes, 5 points: 0.00,0.00 20.00,5.00"},
      {"em of the font size a group hands down, in pt", kPage,
       "<g font-size='15pt'><line x2='1em' stroke='black'/></g>",
       "page 100.00 x 50.00; 1 strokes, 2 points: 0.00,0.00 20.00,0.00"},
      {"a font size in per cent is of the parent's, in the attribute or the style", kPage,
       "<g font-size='10'><g font-size='200%'><line x2='1em' stroke='black'/></g>"
       "<line y1='5' y2='5' x2='1em' style='stroke:black;font-size:50%'/></g>",
       "page 100.00 x 50.00; 2 strokes, 4 points: 0.00,0.00 20.00,5.00"},
      {"font size keywords: medium is 16 px, larger 1.2 times the parent's", kPage,
       "<g font-size='medium'><line x2='1em' stroke='black'/>"
       "<g style='font-size:larger'><line y1='5' y2='5' x2='1em' stroke='black'/></g></g>",
       "page 100.00 x 50.00; 2 strokes, 4 points: 0.00,0.00 19.20,5.00"},
      {"a rect's ry alone rounds both ways", kPage, "<rect width='10' height='4' ry='1' stroke='black' fill='none'/>",
       "page 100.00 x 50.00; 1 strokes, 33 points: 0.00,0.00 10.00,4.00"},
      {"a rect's radius of 0 rounds nothing", kPage,
       "<rect width='10' height='4' rx='3' ry='0' stroke='black' fill='none'/>",
       "page 100.00 x 50.00; 1 strokes, 5 points: 0.00,0.00 10.00,4.00"},
      {"a negative radius is auto: the other one's, or none", kPage,
       "<rect width='10' height='4' rx='-1' ry='1' stroke='black' fill='none'/>"
       "<rect y='10' width='10' height='4' rx='-1' stroke='black' fill='none'/>",
       "page 100.00 x 50.00; 2 strokes, 38 points: 0.00,0.00 10.00,14.00"},
      {"a radius of auto is the other one's", kPage,
       "<rect width='10' height='4' rx='auto' ry='1' stroke='black' fill='none'/>",
       "page 100.00 x 50.00; 1 strokes, 33 points: 0.00,0.00 10.00,4.00"},
      {"a negative width of a shape or nested svg draws nothing", kPage,
       "<rect width='-10' height='4' stroke='black'/><svg width='-5'><path d='M0 0 H9' stroke='black'/></svg>",
       "page 100.00 x 50.00; 0 strokes, 0 points"},
      {"a use of a symbol without a size: its viewBox meets the whole viewport", kPage,
       "<symbol id='s' viewBox='0 0 10 10'><path d='M0 0 H10' stroke='black'/></symbol><use xlink:href='#s'/>",
       "page 100.00 x 50.00; 1 strokes, 2 points: 25.00,0.00 75.00,0.00"},
      {"a use of a symbol aligns its viewBox as the symbol says", kPage,
       "<symbol id='s' viewBox='0 0 10 10' preserveAspectRatio='xMaxYMax meet'><path d='M0 10 H10' stroke='black'/>"
       "</symbol><use xlink:href='#s' x='10' width='40' height='20'/>",
       "page 100.00 x 50.00; 1 strokes, 2 points: 30.00,20.00 50.00,20.00"},
      {"a use of an svg sizes it by its own width and height", kPage,
       "<defs><svg id='s' viewBox='0 0 10 10' width='5' height='5'><path d='M0 0 H10' stroke='black'/></svg></defs>"
       "<use xlink:href='#s' width='20' height='20'/>",
       "page 100.00 x 50.00; 1 strokes, 2 points: 0.00,0.00 20.00,0.00"},
      {"a nested viewport's slice overflows it and is clipped: a circle from its right end cut in three", kPage,
       "<svg x='10' y='10' width='20' height='10' viewBox='0 0 10 10' preserveAspectRatio='xMidYMid slice'>"
       "<circle cx='5' cy='5' r='5' stroke='black' fill='none'/></svg>",
       "page 100.00 x 50.00; 3 strokes, 32 points: 10.00,10.00 30.00,20.00"},
  };
  // Same loop as for the geometry table, but compared through Drawn, so the page size, the number
  // of strokes and the number of points are checked together with the extent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SvgContent got = Read(Doc(c.body, c.svg));
    EXPECT_FALSE(got.Failed()) << got.failure.detail;
    EXPECT_EQ(c.lines, Drawn(got));
  }
}

// Which shapes are drawn and with which pen: the first line's pen, or "-".
struct PenCase {
  const char* what;
  const char* body;
  // The pens of all polylines in drawing order, one digit each and counted from 1, so "352" means
  // three lines with pens 3, 5 and 2. A "-" stands for a document that draws nothing.
  const char* pens;
};

// Says nothing about positions: two shapes drawn in the wrong place with the right pens give the
// same text. Where things lie is left to the other tables.
std::string Pens(const SvgContent& c) {
  std::string s;
  for (const SvgLine& l : c.lines) s += std::to_string(l.pen + 1);
  // An empty result becomes "-", so a row that expects nothing says so visibly and is not mistaken
  // for one left blank.
  return s.empty() ? "-" : s;
}

// In these rows black is pen 1, red 2, green 3 and blue 4. In "243514" the first path takes red
// from the type rule, which also shows that the print rule is passed over; .b beats path for 4;
// path.g beats .b for 3; of two #v rules the later one wins for 5; the style attribute beats the
// class for 1; and the class beats the stroke attribute for the last 4. In "3412" the second path
// is not a direct child of #l, so it falls back to the blue of "g path".
const PenCase kPens[] = {
    {"no stroke and no fill", "<rect width='5' height='5' fill='none'/>", "-"},
    {"a white fill without a stroke: a background", "<rect width='5' height='5' fill='#fff'/>", "-"},
    {"the page colour Inkscape gives",
     "<sodipodi:namedview xmlns:sodipodi='http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd' pagecolor='#ffffe0'/>"
     "<rect width='5' height='5' fill='#ffffe0'/>",
     "-"},
    {"a white fill with a stroke", "<rect width='5' height='5' fill='white' stroke='blue'/>", "4"},
    {"the fill's colour without a stroke (black by default)", "<rect width='5' height='5'/><rect width='5' height='5' fill='rgb(250,10,10)'/>",
     "12"},
    {"the stroke's colour before the fill's", "<rect width='5' height='5' fill='red' stroke='#00f'/>", "4"},
    {"the nearest pen colour", "<path d='M0 0 H1' stroke='#20e020'/><path d='M0 0 H1' stroke='#0a96f0'/>", "36"},
    {"currentColor", "<g color='red'><path d='M0 0 H1' stroke='currentColor'/></g>", "2"},
    {"a gradient: the first pen", "<path d='M0 0 H1' stroke='url(#g)'/>", "1"},
    {"stroke inherited from the group", "<g stroke='blue' fill='none'><path d='M0 0 H1'/></g>", "4"},
    {"style beats the presentation attribute", "<path d='M0 0 H1' stroke='red' style='stroke:blue'/>", "4"},
    {"opacity 0 on a group", "<g opacity='0'><path d='M0 0 H1' stroke='red'/></g>", "-"},
    {"stroke-opacity 0 and no fill", "<path d='M0 0 H1' stroke='red' stroke-opacity='0' fill='none'/>", "-"},
    {"stroke-width 0 and no fill", "<path d='M0 0 H1' stroke='red' stroke-width='0' fill='none'/>", "-"},
    {"a line with a fill only has nothing visible", "<line x2='5' fill='red'/>", "-"},
    {"an Inkscape layer named by its pen number",
     "<g inkscape:groupmode='layer' inkscape:label='3 green'><path d='M0 0 H1' stroke='red'/></g>"
     "<g inkscape:groupmode='layer' inkscape:label='Pen 5'><g><path d='M0 0 H1' stroke='red'/></g></g>"
     "<g inkscape:groupmode='layer' inkscape:label='Outline'><path d='M0 0 H1' stroke='red'/></g>",
     "352"},
    {"a group that is no layer names no pen", "<g inkscape:label='3'><path d='M0 0 H1' stroke='red'/></g>", "2"},
    {"style sheets: type, class and id selectors, by specificity, under the style attribute",
     "<style>/* pens */ path { stroke: red } .b { stroke: blue } path.g, #v { stroke: #0f0 }"
     " @media print { path { stroke: black } } #v { stroke: rgb(200,10,255) }</style>"
     "<path d='M0 0 H1'/><path class='a b' d='M0 0 H1'/><path class='b g' d='M0 0 H1'/>"
     "<path id='v' class='b' d='M0 0 H1'/><path class='b' d='M0 0 H1' style='stroke:black'/>"
     "<path class='b' stroke='black' d='M0 0 H1'/>",
     "243514"},
    {"style sheets: the universal selector, a list of selectors; a rule of another selector is left out",
     "<style>* { stroke: red } circle, rect.b { stroke: blue } path:hover, path[d] { stroke: black }</style>"
     "<g><path d='M0 0 H1'/></g><rect class='b' width='1' height='1' fill='none'/>",
     "24"},
    {"style sheets: descendants and children, by the specificity of the whole chain",
     "<style>g path { stroke: blue } #l > path { stroke: #0f0 } svg .k path { stroke: red }</style>"
     "<g id='l'><path d='M0 0 H1'/><g><path d='M0 0 H1'/></g></g><path d='M0 0 H1' stroke='black'/>"
     "<g class='k'><g><path d='M0 0 H1'/></g></g>",
     "3412"},
    {"style sheets: !important beats the style attribute, whose own !important beats it",
     "<style>path { stroke: red !important } .a { stroke: blue }</style>"
     "<path d='M0 0 H1' style='stroke:black'/><path class='a' d='M0 0 H1' style='stroke:#0f0 !important'/>",
     "23"},
};

// Uses the default page throughout, since only the choice of pen and whether something is drawn
// matter here. A row with several shapes also fixes the order in which they come out.
TEST(SvgReader, Visibility) {
  for (const PenCase& c : kPens) {
    SCOPED_TRACE(c.what);
    SvgContent got = Read(Doc(c.body));
    EXPECT_FALSE(got.Failed()) << got.failure.detail;
    EXPECT_EQ(c.pens, Pens(got));
  }
}

// Two radii 200 times apart, because a fixed number of chords could be right for one of them but
// would be too coarse or too fine for the other.
TEST(SvgReader, FlattensCurvesWithinTheTolerance) {
  // A circle of 100 mm radius and one of 0.5 mm.
  for (double r : {100.0, 0.5}) {
    SCOPED_TRACE(r);
    // One unit is one millimetre on this larger page, so the tolerance in mm applies to the
    // coordinates directly. The circle of 100 mm about (200, 200) fits wholly within the 400 mm
    // page.
    SvgContent got = Read(Doc("<circle cx='200' cy='200' r='" + std::to_string(r) + "' stroke='black'/>",
                              "width='400mm' height='400mm' viewBox='0 0 400 400'"));
    // The loop below takes neighbouring points as the ends of a chord. That holds only while all
    // points belong to one polyline; with two, the jump between them would be measured as a chord.
    ASSERT_EQ(1u, got.lines.size());
    // The largest gap found between a chord and the circle, taken at the chord's middle, where the
    // gap is widest.
    double worst = 0;
    for (std::size_t i = 1; i < got.points.size(); ++i) {
      const SvgPoint a = got.points[i - 1], b = got.points[i];
      // Both ends on the circle; the chord's middle is nearest the centre.
      EXPECT_NEAR(r, std::hypot(a.x - 200, a.y - 200), 1e-3 * r);
      // A chord of a circle lies inside it, so the radius less the distance of the chord's middle
      // from the centre is the height of the arc above the chord.
      worst = std::max(worst, r - std::hypot((a.x + b.x) / 2 - 200, (a.y + b.y) / 2 - 200));
    }
    // The upper bound on the error; the check after it bounds the number of points from above. A
    // chord whose arc rises by t spans an angle of 2 * acos(1 - t / r), so a full circle needs pi
    // / acos(1 - t / r) chords: about 222 for r = 100 and 16 for r = 0.5. Four times that is
    // allowed, which leaves room for a subdivision that works by halving.
    EXPECT_LE(worst, kSvgTolerance);
    // Not needlessly fine either: chords of a tolerance's sagitta would need
    // pi / acos(1 - t / r) of them.
    EXPECT_LE(got.points.size(), 4 * M_PI / std::acos(1 - kSvgTolerance / r));
  }
}

// Bad documents: each fails with its reason, or is read with a notice.
struct BadCase {
  const char* what;
  std::string xml;
  // An empty string also switches the checks in the loop: the document must then be read without
  // failing, and the line is not looked at.
  const char* failure;  // part of the failure, or "" when the document is read
  // The line on which the failure must be reported, counted from 1. Rows whose document is read
  // hold 0 here, which is never compared.
  long line;
  // May span several notices, joined by line breaks in the order the reader gives them. An empty
  // string accepts any notices, since it is found in every text.
  const char* notice;   // part of a notice, or ""
};

// The groups are opened first and then closed, so the document is well-formed at any depth and
// only the depth itself can make it fail. A depth of 0 gives an empty svg element.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<g>";
  for (int i = 0; i < depth; ++i) s += "</g>";
  return Doc(s);
}

// Ten use elements of the one before, ten deep: 10^10 paths if expanded.
std::string Multiplied() {
  // The drawing at the bottom of the chain. Group u1 uses it ten times, u2 uses u1 ten times, and
  // so on, so u10 stands for 10^10 paths although the text holds little more than a hundred
  // elements. Only a count that includes expanded references can catch this.
  std::string s = "<defs><path id='u0' d='M0 0 H1' stroke='black'/>";
  for (int i = 1; i <= 10; ++i) {
    s += "<g id='u" + std::to_string(i) + "'>";
    for (int k = 0; k < 10; ++k) s += "<use xlink:href='#u" + std::to_string(i - 1) + "'/>";
    s += "</g>";
  }
  // The groups lie in defs and draw nothing by themselves; this one use sets off the whole
  // expansion.
  return Doc(s + "</defs><use xlink:href='#u10'/>");
}

std::string Laughs() {
  std::string s = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'ha'>";
  for (int i = 1; i <= 12; ++i) {
    s += "<!ENTITY a" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) s += "&a" + std::to_string(i - 1) + ";";
    s += "'>";
  }
  // The entity is used in an attribute that is normally read, so the parser has a reason to expand
  // it.
  return s + "]>" + Doc("<path d='&a12;'/>");
}

// What a text draws: the pens of its polylines, and the box around them in mm
// to 0.01 ("x0,y0 x1,y1").
std::string TextDrawn(const SvgContent& c) {
  // Without points there is no box to print, and a word of its own keeps an invisible text
  // distinct from one drawn at the origin.
  if (c.points.empty()) return "nothing";
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const SvgPoint& p : c.points) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // Lists each pen once, in the order of first use. A number is added only if it is not yet in the
  // string with a space before it, so a red tspan after black text gives "pens 1 2" however many
  // strokes the letters take.
  std::string pens = "pens";
  for (const SvgLine& l : c.lines)
    if (pens.find(" " + std::to_string(l.pen + 1)) == std::string::npos) pens += " " + std::to_string(l.pen + 1);
  char t[96];
  std::snprintf(t, sizeof t, " %.2f,%.2f %.2f,%.2f", x0 + 0.0, y0 + 0.0, x1 + 0.0, y1 + 0.0);
  return pens + t;
}

// "H" fills its cell's body: at font size 10, 7 high above the baseline and 3.5
// wide, the next character 5.25 on.
TEST(SvgReader, TextInTheStrokeFont) {
  // With size 10 at x = 10, HH ends at 10 + 5.25 + 3.5 = 18.75. Centring uses the full advance,
  // the gap after the last letter included: one H at x = 10 starts at 10 - 2.625 = 7.38, and HH at
  // its end anchor starts at 10 - 10.5 = -0.50. With letter-spacing 1 and word-spacing 2, the
  // second H of "H H" starts at 10 + 6.25 + 8.25 = 24.5. A pathLength of 10 on a path 80 long
  // makes an offset of 5 mean 40, so the letter starts at y = 10 + 40 = 50.
  const std::pair<const char*, const char*> cases[] = {
      {"<text x='10' y='20' font-size='10'>HH</text>", "pens 1 10.00,13.00 18.75,20.00"},
      {"<text x='10 40' y='20,50' font-size='10' text-anchor='middle'>HH</text>", "pens 1 7.38,13.00 40.88,50.00"},
      {"<text x='10' y='20' font-size='10'>\xD0\x81\xD0\xB6</text>", "pens 1 10.00,10.67 18.75,20.00"},
      {"<text x='10' y='20' font-size='10' rotate='90'>H</text>", "pens 1 10.00,20.00 17.00,23.50"},
      {"<g xml:space='preserve'><text x='10' y='20' font-size='10'> H</text></g>", "pens 1 15.25,13.00 18.75,20.00"},
      {"<text x='10' y='20' font-size='10' style='letter-spacing:1px;word-spacing:2px'>H H</text>",
       "pens 1 10.00,13.00 28.00,20.00"},
      {"<defs><path id='p' d='M10 40 H90'/></defs><text font-size='10'><textPath href='#p' startOffset='50%' "
       "text-anchor='middle'>HH</textPath></text>", "pens 1 44.75,33.00 53.50,40.00"},
      {"<defs><path id='v' d='M20 10 V90'/></defs><text font-size='10'><textPath xlink:href='#v'>H</textPath></text>",
       "pens 1 20.00,10.00 27.00,13.50"},
      {"<defs><path id='v' pathLength='10' d='M20 10 V90'/></defs><text font-size='10'>"
       "<textPath xlink:href='#v' startOffset='5'>H</textPath></text>", "pens 1 20.00,50.00 27.00,53.50"},
      {"<svg width='100' height='50'><defs><path id='q' d='M-50 40 H90'/></defs><text font-size='10'>"
       "<textPath href='#q' startOffset='60'>H</textPath></text></svg>", "pens 1 10.00,33.00 13.50,40.00"},
      {"<g style='text-anchor:end;font-size:10px'><text x='10' y='20'>HH</text></g>", "pens 1 -0.50,13.00 8.25,20.00"},
      {"<g style='font-size:20px'><text x='0' y='30'>H</text></g>", "pens 1 0.00,16.00 7.00,30.00"},
      // CSS's font shorthand: its size (after a style and a weight, before a line
      // height) and its families; a longhand after it still wins.
      {"<text x='0' y='30' style=\"font: italic 700 20px/1.2 'DejaVu Sans', sans-serif\">H</text>",
       "pens 1 0.00,16.00 7.00,30.00"},
      {"<g font-size='10'><text x='0' y='30' style='font:2em serif'>H</text></g>", "pens 1 0.00,16.00 7.00,30.00"},
      {"<text x='0' y='30' style='font:20px serif;font-size:10px'>H</text>", "pens 1 0.00,23.00 3.50,30.00"},
      {"<text x='0' y='30' style='font: / 20px/ serif'>H</text>", "pens 1 0.00,16.00 7.00,30.00"},
      {"<text x='1em' y='2' dy='1em' font-size='10'>H</text>", "pens 1 10.00,5.00 13.50,12.00"},
      {"<text transform='translate(50 25) rotate(90)' font-size='10'>H</text>", "pens 1 50.00,25.00 57.00,28.50"},
      {"<text x='10' y='20' font-size='10'>  H \n  H </text>", "pens 1 10.00,13.00 24.00,20.00"},
      {"<text x='10' y='20' font-size='10'>H<tspan dx='5' fill='red'>H</tspan></text>", "pens 1 2 10.00,13.00 23.75,20.00"},
      {"<text x='10' y='20' font-size='10'>H<tspan x='30' y='40'>H</tspan>H</text>", "pens 1 10.00,13.00 38.75,40.00"},
      {"<text x='10' y='20' font-size='10'><tspan display='none'>HH</tspan>H</text>", "pens 1 10.00,13.00 13.50,20.00"},
      {"<text x='10' y='20' font-size='10'><tspan visibility='hidden'>H</tspan>H</text>", "pens 1 15.25,13.00 18.75,20.00"},
      {"<text x='10' y='20' font-size='10' fill='none' stroke='#0000ff'>H</text>", "pens 4 10.00,13.00 13.50,20.00"},
      {"<text x='10' y='20' font-size='10' fill='white'>H</text>", "nothing"},
      {"<text x='10' y='20' font-size='10' style='display:none'>H</text>", "nothing"},
  };
  // The body serves as the name of the case in the trace, since these rows have no description of
  // their own.
  for (const auto& [body, drawn] : cases) {
    SCOPED_TRACE(body);
    EXPECT_EQ(drawn, TextDrawn(Read(Doc(body))));
  }
}

// One stroke for each run of the pen down: Ё is E's two and two dots, ж three.
// The same text in another encoding draws the same.
TEST(SvgReader, CyrillicTextInItsStrokes) {
  // The two letters are given as their UTF-8 bytes, D0 81 and D0 B6, so the test does not depend
  // on how the compiler reads the source file.
  const SvgContent utf8 = Read(Doc("<text x='10' y='20' font-size='10'>\xD0\x81\xD0\xB6</text>"));
  // Two strokes for the E, two for the dots and three for ж make 7. A pen lifted once too often,
  // or two runs joined, changes the count.
  EXPECT_EQ(7u, utf8.lines.size());
  // A letter missing from the stroke font would be replaced by a space and reported, so no notices
  // means that both letters were found.
  EXPECT_TRUE(utf8.notices.empty());
  // The same two letters are the single bytes A8 and E6 in windows-1251. Only the declaration in
  // the prolog tells the reader so; taken as UTF-8 these bytes would not be valid.
  const std::string cp1251 = "<?xml version='1.0' encoding='windows-1251'?>" +
                             Doc("<text x='10' y='20' font-size='10'>\xA8\xE6</text>");
  EXPECT_EQ(Lines(utf8), Lines(Read(cp1251)));
}

TEST(SvgReader, BadDocuments) {
  const BadCase cases[] = {
      {"not well-formed", "<svg xmlns='http://www.w3.org/2000/svg'>\n<g>\n</svg>", "mismatch", 3, ""},
      {"not SVG", "<html/>", "корневой элемент не svg", 1, ""},
      {"an entity bomb", Laughs(), "entit", 1, ""},
      {"nesting thousands deep", Nested(5000), "элементы вложены глубже 256 уровней", 1, ""},
      {"a use of its own ancestor", Doc("<g id='a'><path d='M0 0 H1' stroke='black'/><use xlink:href='#a'/></g>"), "", 0,
       "ссылка use на свой элемент или его предка"},
      {"uses of each other", Doc("<defs><g id='a'><use xlink:href='#b'/></g><g id='b'><use xlink:href='#a'/></g></defs><use xlink:href='#a'/>"),
       "", 0, "ссылка use на свой элемент или его предка"},
      {"uses multiplying without end", Multiplied(), "слишком много элементов", 1, ""},
      {"an external reference", Doc("<use xlink:href='other.svg#x'/><use xlink:href='http://example.com/a.svg#b'/>"), "", 0,
       "внешняя ссылка не прочитана: other.svg#x"},
      {"an external entity", "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>" + Doc("<path d='&e;' stroke='black'/>"),
       "external entity 'e'", 1, ""},
      {"a number beyond a double", Doc("<path d='M0 0 L1e400 0 L 5 5 L 6 6' stroke='black'/>"), "", 0,
       "значение атрибута прочитано до ошибки в нем, строка 1: d"},
      {"a huge viewBox scale", Doc("<path d='M0 0 L1 1' stroke='black'/>", "width='1e300mm' height='1e300mm' viewBox='0 0 1e-300 1e-300'"), "", 0,
       "бесконечными или слишком далекими"},
      {"text, images and selectors of other kinds", Doc("<style>g + path, a:hover{stroke:red}</style><text font-family='Arial'>A<tspan style='font-family:Arial'>B</tspan>П中☺中</text><image href='a.png'/>"), "", 0,
       "растровые изображения не чертятся\nправило таблицы стилей не применено: g + path\nправило таблицы стилей не применено: a:hover\nшрифт заменен штриховым: Arial\nзнаков нет в штриховом шрифте, вместо них пробелы: 中☺"},
      {"a slash in a font shorthand away from its size", Doc("<text style='font:bold / 10px a'>x</text>"), "", 0,
       "шрифт заменен штриховым: a"},
      {"the families of a font shorthand", Doc("<text style='font:bold 12px Arial, sans-serif'>A</text>"), "", 0,
       "шрифт заменен штриховым: Arial, sans-serif"},
      {"a textPath without a path", Doc("<rect id='r' width='5' height='5'/><text><textPath href='#r'>A</textPath><textPath href='#none'>B</textPath></text>"), "", 0,
       "textPath без пути path в документе: #r\ntextPath без пути path в документе: #none"},
      {"bad UTF-8", Doc("<text>a\xD0z</text>"), "UTF-8", 1, ""},
      {"a text of more than a million characters", Doc("<text>\n" + std::string((1 << 20) + 1, 'A') + "</text>"),
       "в тексте более 1048576 знаков", 1, ""},
      {"a clip path of another shape", Doc("<clipPath id='c'><circle r='5'/></clipPath><path d='M0 0 H10' stroke='black' clip-path='url(#c)'/>"), "", 0,
       "обрезка по clip-path не применена"},
      {"a bad value", Doc("<path d='M0 0 H1' stroke='black' transform='rotate(x)'/>"), "", 0, "значение атрибута прочитано до ошибки в нем, строка 1: transform"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    SvgContent got = Read(c.xml);
    // The function passed in returns its argument, so the text is compared in the wording the
    // table holds, without any translation.
    const std::string failure = got.failure.Shown([](const char* t) { return t; });
    // For a row with an empty failure this is true of any text; the check that such a document did
    // not fail comes in the else branch.
    EXPECT_NE(std::string::npos, failure.find(c.failure)) << failure;
    if (*c.failure) {
      EXPECT_EQ(c.line, got.failureLine);
      // A failed document must leave no points behind, even if some shapes came before the error.
      // A caller could otherwise draw half of it.
      EXPECT_TRUE(got.points.empty());
    } else {
      EXPECT_FALSE(got.Failed()) << got.failure.detail;
    }
    std::string notices;
    // The line break after each notice lets a row ask for several notices in a row and in order
    // with a single search.
    for (const SvgNote& n : got.notices) notices += n.Shown([](const char* t) { return t; }) + "\n";
    EXPECT_NE(std::string::npos, notices.find(c.notice)) << notices;
  }
}

// A caller told how far a large document's reading has come can give it up at
// any ask, in the parse or in the traversal, and the document then draws nothing.
TEST(SvgReader, TellsHowFarItHasComeAndGivesUpWhenTold) {
  // The document has to be large enough for the reader to ask repeatedly, both while parsing and
  // while walking the elements, yet stay below the 100000 elements that Read allows, since it is
  // read that way too.
  std::string body;
  for (int i = 0; i < 30000; ++i)
    body += "<path d='M" + std::to_string(i % 100) + " 0 L 50 50 L 20 " + std::to_string(i % 50) +
            "' stroke='black'/>\n";
  const std::string xml = Doc(body);
  // Guards the premise of the test: if the generated body were made shorter, the checks on the
  // number of asks below would lose their meaning, so it stops here.
  ASSERT_GT(xml.size(), std::size_t{1} << 20);  // the parse asks more than once

  // Every share the reader passes is kept in order, and the answer is always to go on, so this
  // first reading runs to its end.
  std::vector<double> shares;
  SvgContent whole;
  ReadSvg(xml.data(), xml.size(), whole, kSvgMaxElements, [&](double share) {
    shares.push_back(share);
    return true;
  });
  EXPECT_FALSE(whole.Failed());
  // Being asked must not change the drawing: the same document read without a callback gives the
  // same polylines.
  EXPECT_EQ(Lines(Read(xml)), Lines(whole));
  ASSERT_GT(shares.size(), 4u);
  // The first ask comes before any work is counted, with a share of exactly 0.
  EXPECT_EQ(0, shares.front());
  // Shares may repeat but not fall, also where the parse ends and the traversal begins, so a
  // progress bar fed with them does not jump back.
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_LE(shares.back(), 1);
  // The last ask has to come near the end of the work; if asking stopped after the parse, the
  // share would stay well below this.
  EXPECT_GT(shares.back(), 0.9);

  // The limits are spread over the whole reading, so that it is stopped at different stages. With
  // 0.0 the first ask, at share 0, is still answered with true, and the next one with a larger
  // share ends the reading.
  for (const double at : {0.0, 0.1, 0.5, 0.9}) {
    SCOPED_TRACE(at);
    SvgContent given;
    // Starts below any share, so the check after the reading fails if the callback was not called
    // at all.
    double last = -1;
    ReadSvg(xml.data(), xml.size(), given, kSvgMaxElements, [&](double share) {
      last = share;
      return share <= at;
    });
    // The last share seen is above the limit, which proves the reading ended on a refusal and not
    // for another reason.
    EXPECT_GT(last, at);
    EXPECT_EQ("чтение прервано", given.failure.Shown([](const char* t) { return t; }));
    // Even when stopped past 0.9, with most of the shapes already read, none of the lines may be
    // left in the content.
    EXPECT_TRUE(given.lines.empty());
  }
}

// Dashed strokes, on a page whose user units are mm.
const Case kDashes[] = {
    {"a line in dashes and gaps, the last gap at its end", kPage,
     "<path d='M0 10 H30' stroke='black' fill='none' stroke-dasharray='10 5'/>",
     "1: 0.00,10.00 10.00,10.00 | 1: 15.00,10.00 25.00,10.00"},
    {"an odd count with commas and blanks is taken twice", kPage,
     "<path d='M0 10 H30' stroke='black' fill='none' stroke-dasharray='5,2 3'/>",
     "1: 0.00,10.00 5.00,10.00 | 1: 7.00,10.00 10.00,10.00 | 1: 15.00,10.00 17.00,10.00 | "
     "1: 20.00,10.00 25.00,10.00 | 1: 27.00,10.00 30.00,10.00"},
    {"an offset starts the pattern that far into it", kPage,
     "<path d='M0 10 H30' stroke='black' fill='none' stroke-dasharray='10 5' stroke-dashoffset='3'/>",
     "1: 0.00,10.00 7.00,10.00 | 1: 12.00,10.00 22.00,10.00 | 1: 27.00,10.00 30.00,10.00"},
    {"a negative offset, back from the pattern's end", kPage,
     "<path d='M0 10 H30' stroke='black' fill='none' stroke-dasharray='10 5' stroke-dashoffset='-3'/>",
     "1: 3.00,10.00 13.00,10.00 | 1: 18.00,10.00 28.00,10.00"},
    {"a rect's dashes run round its corners and its closing side", kPage,
     "<rect width='20' height='10' fill='none' stroke='black' stroke-dasharray='15'/>",
     "1: 0.00,0.00 15.00,0.00 | 1: 20.00,10.00 5.00,10.00"},
    {"a dash round a corner stays one polyline", kPage,
     "<path d='M0 0 H10 V10' stroke='black' fill='none' stroke-dasharray='12 20'/>",
     "1: 0.00,0.00 10.00,0.00 10.00,2.00"},
    {"a dash's end next to a corner is put at the corner", kPage,
     "<path d='M0 0 H10 V10' stroke='black' fill='none' stroke-dasharray='10.05 20'/>"
     "<path d='M0 20 H10 V30' stroke='black' fill='none' stroke-dasharray='0 9.95 20'/>",
     "1: 0.00,0.00 10.00,0.00 | 1: 10.00,20.00 10.00,30.00"},
    {"each subpath starts the pattern anew", kPage,
     "<path d='M0 10 H12 M0 20 H12' stroke='black' fill='none' stroke-dasharray='10 5'/>",
     "1: 0.00,10.00 10.00,10.00 | 1: 0.00,20.00 10.00,20.00"},
    {"a scaled group scales the dashes", kPage,
     "<g transform='scale(2)'><path d='M0 5 H15' stroke='black' fill='none' stroke-dasharray='5'/></g>",
     "1: 0.00,10.00 10.00,10.00 | 1: 20.00,10.00 30.00,10.00"},
    {"lengths along a slant of a squashed group are the user space's", kPage,
     "<g transform='scale(1 0.5)'><path d='M0 0 L30 40' stroke='black' fill='none' stroke-dasharray='25'/></g>",
     "1: 0.00,0.00 15.00,10.00"},
    {"a percentage is of the viewport's normalised diagonal", kPage,
     "<path d='M0 10 H20' stroke='black' fill='none' stroke-dasharray='10%'/>",
     "1: 0.00,10.00 7.91,10.00 | 1: 15.81,10.00 20.00,10.00"},
    {"a zero length in the pattern is passed over", kPage,
     "<path d='M0 10 H20' stroke='black' fill='none' stroke-dasharray='5 0 5 5'/>",
     "1: 0.00,10.00 10.00,10.00 | 1: 15.00,10.00 20.00,10.00"},
    {"inherited from a group and set by the style sheet and style", kPage,
     "<style>.d { stroke-dasharray: 10 5 }</style>"
     "<g stroke-dasharray='4'><path d='M0 10 H10' stroke='black' fill='none'/></g>"
     "<path class='d' d='M0 20 H12' stroke='black' fill='none'/>"
     "<path style='stroke-dasharray:3 1;stroke-dashoffset:1' d='M0 30 H4' stroke='black' fill='none'/>",
     "1: 0.00,10.00 4.00,10.00 | 1: 8.00,10.00 10.00,10.00 | 1: 0.00,20.00 10.00,20.00 | "
     "1: 0.00,30.00 2.00,30.00 | 1: 3.00,30.00 4.00,30.00"},
    {"none, all zeros and a negative length are solid", kPage,
     "<g stroke-dasharray='2'><path d='M0 10 H10' stroke='black' fill='none' stroke-dasharray='none'/></g>"
     "<path d='M0 20 H10' stroke='black' fill='none' stroke-dasharray='0 0'/>"
     "<path d='M0 30 H10' stroke='black' fill='none' stroke-dasharray='5 -1'/>",
     "1: 0.00,10.00 10.00,10.00 | 1: 0.00,20.00 10.00,20.00 | 1: 0.00,30.00 10.00,30.00"},
    {"a filled and stroked shape's border is dashed, its closing side too", kPage,
     "<path d='M0 0 H20 V10' fill='red' stroke='black' stroke-dasharray='25'/>",
     "1: 0.00,0.00 20.00,0.00 20.00,5.00 | 1: 2.11,1.06 0.00,0.00"},
    {"a fill-only shape's outline stays whole", kPage,
     "<rect width='20' height='10' fill='red' stroke-dasharray='5'/>",
     "2: 0.00,0.00 20.00,0.00 20.00,10.00 0.00,10.00 0.00,0.00"},
};

// Dash positions are distances along the path in user units. An odd list is repeated, so "5,2 3"
// becomes 5 2 3 5 2 3, with dashes at 0 to 5, 7 to 10 and 15 to 17. An offset of -3 into a pattern
// of 15 is the same as 12, which leaves 3 of the gap. In the squashed group the line is 50 long in
// user space, so 25 ends halfway, at (15, 20), drawn at y = 10. The filled shape is closed by a
// side of 22.36, and its second dash starts at 50, 2.36 before the end.
TEST(SvgReader, DashedStrokes) {
  for (const Case& c : kDashes) {
    SCOPED_TRACE(c.what);
    SvgContent got = Read(Doc(c.body, c.svg));
    EXPECT_FALSE(got.Failed()) << got.failure.detail;
    // Patterns the reader gives up on are drawn solid with a notice, so a row that reached that
    // fallback would be caught here. Lists such as "0 0" or "5 -1" give a solid line without one.
    EXPECT_TRUE(got.notices.empty());
    EXPECT_EQ(c.lines, Lines(got));
  }
}

TEST(SvgReader, TextIsNotDashed) {
  // The %s is only a marker for the place of the extra attribute. It is replaced by string
  // operations and never passed to a printf function.
  const std::string text = "<text x='10' y='20' font-size='10' stroke='black'%s>Ab</text>";
  auto with = [&](const std::string& dash) {
    std::string t = text;
    // Replaces the two characters of the marker; an empty string just removes them, which gives
    // the undashed text to compare with.
    t.replace(t.find("%s"), 2, dash);
    return Lines(Read(Doc(t)));
  };
  EXPECT_EQ(with(""), with(" stroke-dasharray='1 1'"));
  // Two empty results would also be equal, so this makes sure that the text was drawn at all.
  EXPECT_NE("", with(""));
}

// A dash array the parser stops in (CSS's lists take no percentages) is the
// inherited one, not the lengths before the error.
TEST(SvgReader, ADashArrayWithAnErrorIsInherited) {
  // The first path's list breaks off at the x, so it gets the group's 5 and not the 2 already
  // read. The second path has no parent with a dash array, so the percentage in its style leaves
  // it solid, although the same percentage is accepted in the presentation attribute.
  SvgContent got = Read(Doc("<g stroke-dasharray='5'><path style='stroke-dasharray:2 x' "
                            "d='M0 10 H20' stroke='black' fill='none'/></g>"
                            "<path style='stroke-dasharray:10%' d='M0 20 H20' stroke='black' fill='none'/>"));
  EXPECT_EQ("1: 0.00,10.00 5.00,10.00 | 1: 10.00,10.00 15.00,10.00 | 1: 0.00,20.00 20.00,20.00",
            Lines(got));
  // Two declarations are wrong but only one notice is expected, as both concern the same property.
  // It is an ASSERT because the next check takes the first element, which must exist.
  ASSERT_EQ(1u, got.notices.size());
  EXPECT_NE(std::string::npos,
            got.notices[0].Shown([](const char* t) { return t; }).find("stroke-dasharray"));
}

// Too fine a pattern for the page, and one of more dashes than the bounds
// allow (clipped away, so only the time of dashing counts), are drawn solid.
TEST(SvgReader, DashesTooFineOrTooManyAreSolid) {
  struct Fine {
    const char* what;
    const char* body;
    // The polylines after the fallback, in the format of Lines: the line must be whole, not
    // dropped or cut short.
    const char* lines;
  };
  // In the first row a dash of 0.4 scaled by 0.01 is 0.004 mm on the page, below the tolerance of
  // 0.01. In the second the path is about 18 million units long and a dash with its gap takes 1,
  // so there would be some 18 million dashes, nearly all outside the viewport of 10 by 10. Only
  // the last side, along y = 0, lies on its edge and is drawn from 10 back to 0.
  const Fine cases[] = {
      {"finer than the tolerance on the page",
       "<g transform='scale(0.01)'><path d='M0 1000 H2000' stroke='black' fill='none' stroke-dasharray='0.4 0.4'/></g>",
       "1: 0.00,10.00 20.00,10.00"},
      {"more dashes than the points bound",
       "<svg width='10' height='10'><path d='M0 20 H9000000 V0 H0' stroke='black' fill='none' stroke-dasharray='0.5'/></svg>",
       "1: 10.00,0.00 0.00,0.00"},
  };
  for (const Fine& c : cases) {
    SCOPED_TRACE(c.what);
    SvgContent got = Read(Doc(c.body));
    EXPECT_FALSE(got.Failed()) << got.failure.detail;
    EXPECT_EQ(c.lines, Lines(got));
    // Must be fatal, since the text of the first notice is read next. Exactly one also means the
    // fallback is not reported a second time for the same path.
    ASSERT_EQ(1u, got.notices.size());
    EXPECT_EQ("штриховка линии слишком мелкая, линия начерчена сплошной",
              got.notices[0].Shown([](const char* t) { return t; }));
  }
}

}  // namespace
