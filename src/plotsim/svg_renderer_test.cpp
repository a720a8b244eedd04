/*
 * Draws strokes into a temporary file and reads the text back to check how strokes join into
 * polylines, how the picture is framed and which colour each pen gets. The fixture makes a file
 * for each of its tests and removes it afterwards. Those tests read it only after Finish, because
 * until then the last polyline is open and output may still sit in the stream's buffer.
 */
#include "plotsim/svg_renderer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class SvgRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkstemp puts the real name in place of the X's.
    char name[] = "/tmp/plotsim-svg-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
  }
  void TearDown() override { unlink(path.c_str()); }
  // The polylines of the picture, one a line.
  std::string Polylines() {
    std::string all = ReadAll(path), out;
    std::istringstream lines(all);
    // Searching backwards from position 0 can match only at the start of the line.
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("<polyline", 0) == 0) out += l + "\n";
    return out;
  }
  std::string path;
};

TEST_F(SvgRendererTest, JoinsContinuingStrokesOfOnePen) {
  SvgRenderer svg;
  ASSERT_EQ(svg.Open(path), 0);
  svg.Stroke(1, {200, 400}, {600, 400});
  // Same pen, starting at the last end point, so only 600,800 is added to the open polyline.
  svg.Stroke(1, {600, 400}, {600, 800});
  svg.Stroke(2, {600, 800}, {0, 0});  // another pen
  svg.Stroke(2, {10, 10}, {20, 20});  // a move in between
  svg.Stroke(0, {20, 20}, {30, 30});  // no pen held
  EXPECT_EQ(svg.Finish(), 0);
  EXPECT_EQ(Polylines(),
            "<polyline class=\"p1\" stroke=\"#000000\" points=\"200,400 600,400 600,800\"/>\n"
            "<polyline class=\"p2\" stroke=\"#ff0000\" points=\"600,800 0,0\"/>\n"
            "<polyline class=\"p2\" stroke=\"#ff0000\" points=\"10,10 20,20\"/>\n"
            "<polyline class=\"p0\" stroke=\"#a0a0a0\" stroke-width=\"2\" stroke-dasharray=\"20 "
            "20\" points=\"20,20 30,30\"/>\n");
  std::string all = ReadAll(path);
  EXPECT_NE(all.find("width=\"420mm\" height=\"297mm\" viewBox=\"0 0 8400 5940\""),
            std::string::npos);
  // Turns y into 5940 - y, which puts the plotter's 0 on the bottom edge.
  EXPECT_NE(all.find("matrix(1 0 0 -1 0 5940)"), std::string::npos);
  EXPECT_TRUE(all.ends_with("</g>\n</svg>\n"));
}

TEST_F(SvgRendererTest, SplitsVeryLongPolylines) {
  SvgRenderer svg;
  ASSERT_EQ(svg.Open(path), 0);
  // The strokes all join, so only length can split them: 256 points hold 255 strokes, and 1000
  // strokes make four pieces.
  for (long i = 0; i < 1000; i++) svg.Stroke(1, {i, 0}, {i + 1, 0});
  ASSERT_EQ(svg.Finish(), 0);
  std::string lines = Polylines();
  long count = 0, points = 0;
  // A polyline ends with one newline and has a comma only inside its points, so counting
  // characters counts both.
  for (char c : lines) count += c == '\n', points += c == ',';
  EXPECT_GT(count, 1);
  // Each piece starts where the one before ended, so one point repeats per split.
  EXPECT_EQ(points, 1001 + count - 1);
}

TEST(SvgRenderer, AnswersTheReasonWhenTheFileCannotBeMade) {
  SvgRenderer svg;
  EXPECT_EQ(svg.Open("/nonexistent-dir/x.svg"), ENOENT);
  EXPECT_FALSE(svg.IsOpen());
  // With no file open the stroke is dropped, and Finish answers 0 because the failure was already
  // told by Open.
  svg.Stroke(1, {0, 0}, {1, 1});
  EXPECT_EQ(svg.Finish(), 0);
}

}  // namespace

// Pen n as plotdesk shows the pen of index n - 1: black, red, green, blue, violet,
// light blue.
TEST(SvgRenderer, ColoursThePensAsPlotdeskDoes) {
  const struct {
    int pen;
    const char* colour;
  } cases[] = {{0, "#a0a0a0"}, {1, "#000000"}, {2, "#ff0000"}, {3, "#00ff00"},
               {4, "#0000ff"}, {5, "#c80aff"}, {6, "#0a96ff"}, {7, "#a0a0a0"}};
  // Pen 7 lies past the last pen and falls back to the colour for no pen. The colours are C
  // strings, so their text is compared, not their addresses.
  for (const auto& c : cases) EXPECT_STREQ(SvgRenderer::PenColour(c.pen), c.colour) << c.pen;
}
