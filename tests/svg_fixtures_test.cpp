// SVG drawings as Inkscape, gnuplot, matplotlib, plotutils and fig2dev write
// them, through plotline as a user runs it.
//
// The strokes plotline saves are laid on the producer's own raster of the page
// (tests/fixtures/svg/generate.sh), the page's centre on the sheet's. Within a
// tolerance of 0.4 % of the page's longer side:
//  - every edge of the raster's ink (a stroke's side, a filled area's border)
//    has a plotted stroke near it: nothing of the drawing is missing;
//  - every plotted stroke lies near ink: nothing is drawn where the page is blank.
// Texts are drawn in the stroke font, not in the producer's outline font: round
// them (their own raster, widened) neither check counts, but each text must have
// strokes of its own there.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "plotting/drawn_strokes_testing.h"
#include "support/picture.h"
#include "support/raster.h"
#include "support/run.h"

namespace {

constexpr double kTolerance = 0.004;  // of the page's longer side
// How far round a text's own ink its stroke-font letters may fall: the fonts
// differ in width and height, and a word's letters run into one area.
constexpr double kTextMargin = 0.015;

// The default sheet: A3 lying, its centre at (210, 148.5) mm.
constexpr double kSheetCentreX = 210, kSheetCentreY = 148.5;

struct Fixture {
  const char* name;
  bool texts;  // written as text elements (NAME-text.png has them)
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

const Fixture kFixtures[] = {
    {"inkscape", true},
    {"gnuplot", true},
    {"matplotlib", false},  // its glyphs as outlines
    {"matplotlib-text", true},
    {"plotutils", true},
    {"fig2dev", true},
    {"gnuplot-dashed", true},
    {"matplotlib-dashed", false},  // its glyphs as outlines
};

std::string FixturePath(const std::string& file) {
  return source_path("tests/fixtures/svg/" + file);
}

// The page in mm as the document's root gives it: its width and height with
// their units (all the fixtures give both).
struct Page {
  double width = 0, height = 0;
};

Page PageOf(const Fixture& f) {
  const std::string svg = read_file(FixturePath(std::string(f.name) + ".svg"));
  const std::size_t start = svg.find("<svg");
  const std::string root = svg.substr(start, svg.find('>', start) - start);
  auto mm = [&](const char* name) {
    std::smatch m;
    if (!std::regex_search(root, m, std::regex(std::string("\\s") + name + "=[\"']([0-9.]+)([a-z]*)[\"']")))
      return 0.0;
    const double n = std::stod(m[1]);
    const std::string unit = m[2];
    if (unit == "mm") return n;
    if (unit == "in") return n * 25.4;
    if (unit == "pt") return n * 25.4 / 72;
    return unit.empty() || unit == "px" ? n * 25.4 / 96 : 0.0;
  };
  return {mm("width"), mm("height")};
}

RunResult InDir(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env = {"CM6470_COM2=/nonexistent/tty"};
  return run_program(args, opt);
}

// The fixture copied into dir as in.svg, and plotline's stream of it with the
// options given.
std::string Saved(const TempDir& dir, const Fixture& f, std::vector<std::string> options) {
  write_file(dir / "in.svg", read_file(FixturePath(std::string(f.name) + ".svg")));
  std::vector<std::string> args = {"plotline", "-q"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-o", "out.647", "in.svg"});
  RunResult r = InDir(dir, args);
  EXPECT_EQ(r.status, 0) << r.err;
  return read_file(dir / "out.647");
}

struct Step {
  long long x, y;
};
struct StepSegment {
  Step a, b;
};

std::vector<StepSegment> Segments(const std::string& stream) {
  std::vector<StepSegment> segs;
  for (auto& [pen, set] : Read647(stream).segments)
    for (auto& [a, b] : set) segs.push_back({{a.first, a.second}, {b.first, b.second}});
  return segs;
}

// Connected areas of a raster's set pixels: each pixel's area number, -1 for none.
std::vector<int> Areas(const Raster& r, int& count) {
  std::vector<int> area(std::size_t(r.Width()) * r.Height(), -1);
  count = 0;
  std::vector<std::pair<int, int>> todo;
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) {
      if (!r.At(x, y) || area[std::size_t(y) * r.Width() + x] >= 0) continue;
      todo.push_back({x, y});
      area[std::size_t(y) * r.Width() + x] = count;
      while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        for (auto [nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}}) {
          if (!r.At(nx, ny) || area[std::size_t(ny) * r.Width() + nx] >= 0) continue;
          area[std::size_t(ny) * r.Width() + nx] = count;
          todo.push_back({nx, ny});
        }
      }
      ++count;
    }
  return area;
}

class SvgFixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(SvgFixtures, StrokesCoverTheProducersRasterAndNothingElse) {
  const Fixture& f = GetParam();
  TempDir dir;
  const std::vector<StepSegment> segs = Segments(Saved(dir, f, {}));
  ASSERT_GT(segs.size(), 10u);
  const Raster ink = Raster::ReadPng(FixturePath(std::string(f.name) + ".png"));
  ASSERT_FALSE(ink.Empty());
  const Page page = PageOf(f);
  ASSERT_GT(page.width, 0);
  ASSERT_GT(page.height, 0);
  const double pxPerMmX = ink.Width() / page.width, pxPerMmY = ink.Height() / page.height;
  const double mmPerPx = 1 / pxPerMmX;
  const double tol = kTolerance * std::max(page.width, page.height) * pxPerMmX;

  // The strokes on the page (y down from its top), in the raster's pixels.
  Raster drawn(ink.Width(), ink.Height());
  auto px = [&](const Step& s) {
    return std::pair{(s.x / 20.0 - kSheetCentreX + page.width / 2) * pxPerMmX,
                     (kSheetCentreY + page.height / 2 - s.y / 20.0) * pxPerMmY};
  };
  for (const StepSegment& s : segs) {
    auto [x0, y0] = px(s.a);
    auto [x1, y1] = px(s.b);
    drawn.Line(x0, y0, x1, y1);
  }

  // Round the texts, the pixels no check counts.
  Raster textArea(ink.Width(), ink.Height());
  int texts = 0;
  std::vector<int> textOf;
  if (f.texts) {
    const Raster text = Raster::ReadPng(FixturePath(std::string(f.name) + "-text.png"));
    ASSERT_EQ(text.Width(), ink.Width());
    ASSERT_EQ(text.Height(), ink.Height());
    const std::vector<float> nearText = text.Distances();
    const double margin = kTextMargin * std::max(page.width, page.height) * pxPerMmX;
    for (int y = 0; y < ink.Height(); ++y)
      for (int x = 0; x < ink.Width(); ++x)
        if (nearText[std::size_t(y) * ink.Width() + x] <= margin) textArea.Set(x, y);
    textOf = Areas(textArea, texts);
    EXPECT_GT(texts, 0);
  }

  const std::vector<float> nearDrawn = drawn.Distances(), nearInk = ink.Distances();
  int edges = 0, missed = 0, strokePixels = 0, stray = 0;
  float farthestEdge = 0, farthestStroke = 0;
  std::vector<bool> textDrawn(texts, false);
  for (int y = 0; y < ink.Height(); ++y)
    for (int x = 0; x < ink.Width(); ++x) {
      const std::size_t i = std::size_t(y) * ink.Width() + x;
      if (textArea.At(x, y)) {
        if (drawn.At(x, y)) textDrawn[textOf[i]] = true;
        continue;
      }
      if (ink.Edge(x, y)) {
        ++edges;
        farthestEdge = std::max(farthestEdge, nearDrawn[i]);
        if (nearDrawn[i] > tol && missed++ < 3)
          ADD_FAILURE() << "nothing drawn near the ink at " << x * mmPerPx << ", "
                        << y / pxPerMmY << " mm from the page's top left";
      }
      if (drawn.At(x, y)) {
        ++strokePixels;
        farthestStroke = std::max(farthestStroke, nearInk[i]);
        if (nearInk[i] > tol && stray++ < 3)
          ADD_FAILURE() << "a stroke where the page is blank at " << x * mmPerPx << ", "
                        << y / pxPerMmY << " mm from the page's top left";
      }
    }
  EXPECT_EQ(missed, 0) << "of " << edges << " edge pixels";
  EXPECT_EQ(stray, 0) << "of " << strokePixels << " stroke pixels";
  EXPECT_EQ(std::count(textDrawn.begin(), textDrawn.end(), false), 0) << "of " << texts << " texts";
  std::printf("%s: %d edge pixels, the farthest %.2f mm from a stroke; %d stroke pixels, the "
              "farthest %.2f mm from ink; tolerance %.2f mm; %d text areas\n",
              f.name, edges, farthestEdge * mmPerPx, strokePixels, farthestStroke * mmPerPx,
              tol * mmPerPx, texts);
}

// The same drawings through the rest of what plotline offers.
class SvgRuns : public ::testing::TestWithParam<Fixture> {};

TEST_P(SvgRuns, ThePlotterGetsWhatMinusOSaves) {
  const Fixture& f = GetParam();
  TempDir dir;
  const std::string saved = Saved(dir, f, {});
  RunResult r = InDir(dir, {"plotsim", "--fast", "--quiet", "--record", dir / "got.647", "--",
                            bin_path("plotline"), "-q", "in.svg"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "got.647"), saved);
}

TEST_P(SvgRuns, EstimateCountsTheSavedStream) {
  const Fixture& f = GetParam();
  TempDir dir;
  const std::string saved = Saved(dir, f, {});
  RunResult r = InDir(dir, {"plotline", "-q", "-n", "in.svg"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string counts = "\nСтрок: " + std::to_string(Lines647(saved).size()) +
                             "\nБайт: " + std::to_string(saved.size()) + "\n";
  EXPECT_NE(r.out.find(counts), std::string::npos) << r.out;
}

TEST_P(SvgRuns, ReorderedDrawsTheSameStrokesWithLessTravel) {
  const Fixture& f = GetParam();
  TempDir dir;
  const Picture plain = Read647(Saved(dir, f, {}));
  const Picture reordered = Read647(Saved(dir, f, {"-O"}));
  EXPECT_EQ(SameInk(reordered.ink, plain.ink), "");
  EXPECT_LT(reordered.penUp, plain.penUp);
}

TEST_P(SvgRuns, ResumedDrawsWhatTheLinesFromThereOnDraw) {
  const Fixture& f = GetParam();
  TempDir dir;
  const std::vector<std::string> lines = Lines647(Saved(dir, f, {}));
  ASSERT_GT(lines.size(), 4u);
  const std::size_t from = lines.size() / 2;
  const std::vector<std::string> part = Lines647(Saved(dir, f, {"-r", std::to_string(from)}));
  EXPECT_EQ(DrawnStrokes(part), DrawnStrokes(lines, from));
}

struct Bounds {
  long long x0 = LLONG_MAX, y0 = LLONG_MAX, x1 = LLONG_MIN, y1 = LLONG_MIN;
  explicit Bounds(const std::vector<StepSegment>& segs) {
    for (const StepSegment& s : segs)
      for (const Step& p : {s.a, s.b})
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};

// The working zone of the default sheet, in steps: 1 mm margins.
constexpr long long kLeft = 20, kBottom = 20, kRight = 8380, kTop = 5920;

// -a corner moves the page, its lower-left corner from the sheet's centre less
// half the page to the zone's corner; -a fit scales what is drawn into the zone.
TEST_P(SvgRuns, EachPlacementPutsThePageWhereItSays) {
  const Fixture& f = GetParam();
  TempDir dir;
  const std::vector<StepSegment> centre = Segments(Saved(dir, f, {}));
  const std::vector<StepSegment> corner = Segments(Saved(dir, f, {"-a", "corner"}));
  const std::vector<StepSegment> fit = Segments(Saved(dir, f, {"-a", "fit"}));
  ASSERT_EQ(corner.size(), centre.size());
  const Bounds c(centre), k(corner), t(fit);
  const Page page = PageOf(f);
  const double dx = 20 * (1 - (kSheetCentreX - page.width / 2));
  const double dy = 20 * (1 - (kSheetCentreY - page.height / 2));
  EXPECT_NEAR(k.x0 - c.x0, dx, 1);
  EXPECT_NEAR(k.y0 - c.y0, dy, 1);
  EXPECT_NEAR(k.x1 - c.x1, dx, 1);
  EXPECT_NEAR(k.y1 - c.y1, dy, 1);
  // Fitted: as wide or as high as the zone, centred in the other direction, the
  // drawing's shape kept.
  const bool wide = t.x0 - kLeft <= 2 && kRight - t.x1 <= 2;
  const bool high = t.y0 - kBottom <= 2 && kTop - t.y1 <= 2;
  EXPECT_TRUE(wide || high) << t.x0 << "," << t.y0 << " " << t.x1 << "," << t.y1;
  EXPECT_NEAR(t.x0 - kLeft, kRight - t.x1, 2);
  EXPECT_NEAR(t.y0 - kBottom, kTop - t.y1, 2);
  const double shape = double(c.x1 - c.x0) / (c.y1 - c.y0);
  EXPECT_NEAR(double(t.x1 - t.x0) / (t.y1 - t.y0), shape, 0.005 * shape);
}

INSTANTIATE_TEST_SUITE_P(SvgProducers, SvgRuns, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// Inkscape's layers named by their pens give their elements those pens, whatever
// their colours; -P only= plots one layer's.
TEST(SvgInkscape, LayersGiveThePensTheirLabelsName) {
  TempDir dir;
  const Fixture& f = kFixtures[0];
  const Picture all = Read647(Saved(dir, f, {}));
  std::vector<long> pens;
  for (auto& [pen, segs] : all.segments) pens.push_back(pen);
  EXPECT_EQ(pens, (std::vector<long>{1, 2, 3}));
  const Picture two = Read647(Saved(dir, f, {"-P", "only=2"}));
  ASSERT_EQ(two.segments.size(), 1u);
  EXPECT_EQ(two.segments.begin()->second, all.segments.at(2));
}

INSTANTIATE_TEST_SUITE_P(SvgProducers, SvgFixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
