#include "plotting/drawingsvg.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "plotting/recording_plotter_testing.h"
#include "svg/svgfile.h"
#include "svg/svgreader.h"

namespace {

// A page of 100 x 50 mm with a stroke from (10, 10) to (30, 20), y down, and
// one of another pen from (0, 0) to (100, 50).
const char* kDrawing =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' viewBox='0 0 100 50'>"
    "<path d='M10 10 L30 20' stroke='black'/><path d='M0 0 L100 50' stroke='red'/></svg>";

SvgContent Content(const std::string& xml) {
  SvgContent c;
  ReadSvg(xml.data(), xml.size(), c);
  return c;
}

// A4 lying, margins 5 left, 15 right, 10 below, 20 above.
const Paper kPaper(0, 0, 297, 210, 5, 15, 10, 20);

std::string Played(DrawingSVG& d) {
  RecordingPlotter p(Paper(-1000, -1000, 3000, 3000, 0, 0, 0, 0));
  d.Rewind();
  Replay(d, p);
  return p.calls;
}

TEST(DrawingSVG, PlacesThePage) {
  struct Case {
    const char* what;
    bool placed;
    Placement mode;
    const char* calls;
  };
  const Case cases[] = {
      {"unplaced: the page's lower-left corner at (0, 0)", false, Placement::Centre,
       "P 0\nM 10 40\nL 30 30\nP 1\nM 0 50\nL 100 0\n"},
      {"centre: the page's centre on the sheet's", true, Placement::Centre,
       "P 0\nM 108.5 120\nL 128.5 110\nP 1\nM 98.5 130\nL 198.5 80\n"},
      {"corner: on the working zone's lower-left corner", true, Placement::Corner,
       "P 0\nM 15 50\nL 35 40\nP 1\nM 5 60\nL 105 10\n"},
      // What is drawn is 100 x 50 mm, the zone 277 x 180: 2.77 times, the
      // height centred.
      {"fit: what is drawn fills the working zone", true, Placement::Fit,
       "P 0\nM 32.7 141.55\nL 88.1 113.85\nP 1\nM 5 169.25\nL 282 30.75\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingSVG d(Content(kDrawing));
    if (c.placed) d.Place(c.mode, kPaper);
    std::string got = Played(d);
    EXPECT_EQ(c.calls, got);
  }
}

TEST(DrawingSVG, FollowsANewPaper) {
  DrawingSVG d(Content(kDrawing));
  d.Place(Placement::Corner, kPaper);
  d << Paper(0, 0, 420, 297, 1, 1, 1, 1);
  EXPECT_EQ("P 0\nM 11 41\nL 31 31\nP 1\nM 1 51\nL 101 1\n", Played(d));
}

TEST(DrawingSVG, RewindsAndEnds) {
  DrawingSVG d(Content(kDrawing));
  const std::string first = Played(d);
  EXPECT_EQ(first, Played(d));
  DrawingSVG empty(Content("<svg xmlns='http://www.w3.org/2000/svg'/>"));
  EXPECT_EQ(0, empty.Rewind());
  EXPECT_EQ(0, ++empty);
}

TEST(DrawingSVG, ReadsAFileAndItsGzipForm) {
  TempFiles temp;
  const std::string plain = testing::TempDir() + "drawing.svg", packed = plain + "z";
  temp.paths = {plain, packed};
  std::FILE* f = std::fopen(plain.c_str(), "wb");
  std::fputs(kDrawing, f);
  std::fclose(f);
  gzFile z = gzopen(packed.c_str(), "wb");
  gzputs(z, kDrawing);
  gzclose(z);
  for (const std::string& name : temp.paths) {
    SCOPED_TRACE(name);
    DrawingSVG d(name.c_str());
    EXPECT_FALSE(d.Failed());
    EXPECT_EQ("P 0\nM 10 40\nL 30 30\nP 1\nM 0 50\nL 100 0\n", Played(d));
  }
}

// One choice of pens after another, on a drawing read from a file and on one
// given as read: each plays as a fresh drawing with that choice alone, however
// much the one before left out, and fit measures what the choice keeps.
TEST(DrawingSVG, TakesOneChoiceOfPensAfterAnother) {
  TempFiles temp;
  const std::string name = testing::TempDir() + "pens.svg";
  temp.paths = {name};
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fputs(kDrawing, f);
  std::fclose(f);
  const auto choice = [](const char* text) {
    SvgPenChoice c;
    if (*text) {
      EXPECT_TRUE(ParsePenChoice(text, c)) << text;
    }
    return c;
  };
  const auto fresh = [&](const char* text) {
    DrawingSVG d(Content(kDrawing));
    d.UsePens(choice(text));
    d.Place(Placement::Fit, kPaper);
    return Played(d);
  };
  EXPECT_NE(fresh("only=2"), fresh(""));
  DrawingSVG fromFile(name.c_str()), given(Content(kDrawing));
  for (DrawingSVG* d : {&fromFile, &given}) {
    for (const char* text : {"only=2", "#000000=3,only=3", "", "#ff0000=4", "only=1"}) {
      SCOPED_TRACE(text);
      d->UsePens(choice(text));
      d->Place(Placement::Fit, kPaper);
      EXPECT_EQ(fresh(text), Played(*d));
    }
  }
}

TEST(SvgFile, TellsSvgByItsContent) {
  struct Case {
    std::string bytes;
    bool svg;
  };
  const Case cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", true},
      {"\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- made by hand -->\n<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
       "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd' [<!ENTITY a '>'>]>\n<svg>",
       true},
      {"<svg:svg xmlns:svg='http://www.w3.org/2000/svg'>", true},
      {std::string("\xFF\xFE<\0s\0v\0g\0", 10), true},
      {std::string("\xFE\xFF\0<\0s\0v\0g", 10), true},
      {std::string("\xFF\xFEI\0N\0;\0", 8), false},
      // Any other XML, for the reader to tell its root is not svg.
      {"<svgx/>", true},
      {"<html><svg/></html>", true},
      {"<?xml version='1.0'?><sv", true},
      {"IN;SP1;PU0,0;PD100,100;", false},
      {"< IN;", false},
      {"<", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.svg, LooksLikeSvg(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()));
  }
}

}  // namespace
