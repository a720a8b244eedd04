// SVG drawings through plotline and vecthin, as a user gives them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

// A 100 x 50 mm page: a blue square of 10 mm at (10, 10) from its top-left
// corner, a white background rectangle that must not become a frame.
const std::string kSquare =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' viewBox='0 0 100 50'>\n"
    "<rect width='100' height='50' fill='white'/>\n"
    "<rect x='10' y='10' width='10' height='10' fill='none' stroke='blue'/>\n"
    "</svg>\n";

// The square with the page's centre on the A3 sheet's (210, 148.5): its corners
// at x 170 and 180 mm, y 163.5 and 153.5 mm, in steps of 1/20 mm.
const std::string kSquare647 = "PS;SO;SP4;MA3400 3270;DA3600 3270#3600 3070#3400 3070#3400 3270;PK;\r\n";

RunResult InDir(const TempDir& dir, std::vector<std::string> args, const std::string& input = "") {
  RunOptions opt;
  opt.cwd = dir.path();
  opt.input = input;
  opt.timeout_seconds = 60;
  return run_program(args, opt);
}

TEST(Svg, PlotlineSavesAnSvgDrawing) {
  TempDir dir;
  write_file(dir / "a.svg", kSquare);
  gzFile z = gzopen((dir / "a.svgz").c_str(), "wb");
  gzputs(z, kSquare.c_str());
  gzclose(z);
  for (const char* input : {"a.svg", "a.svgz"}) {
    SCOPED_TRACE(input);
    RunResult r = InDir(dir, {"plotline", "-q", "-o", "a.647", input});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(kSquare647, read_file(dir / "a.647"));
  }
  // Read once from a pipe, as from the file.
  RunResult r = InDir(dir, {"plotline", "-q", "-o", "p.647", "/dev/stdin"}, kSquare);
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(kSquare647, read_file(dir / "p.647"));
  // Its lower-left corner on the working zone's (1, 1) mm: the square's top at 40 mm up.
  r = InDir(dir, {"plotline", "-q", "-a", "corner", "-o", "c.647", "a.svg"});
  EXPECT_EQ("PS;SO;SP4;MA220 820;DA420 820#420 620#220 620#220 820;PK;\r\n", read_file(dir / "c.647"));
}

TEST(Svg, VecthinWritesItsStrokesAsHpgl) {
  TempDir dir;
  write_file(dir / "a.svg", kSquare);
  const std::string hpgl =
      "IN;PU;PA0,0;SP4;\nPU400,1600;\nPD800,1600;\nPD800,1200;\nPD400,1200;\nPD400,1600;\nSP;\n";
  RunResult r = InDir(dir, {"vecthin"}, kSquare);
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(hpgl, r.out);
  r = InDir(dir, {"vecthin", "a.svg"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(hpgl, read_file(dir / "a.vth"));
  // Reordered, the outline begins at its corner nearest the pen's start.
  r = InDir(dir, {"vecthin", "-O"}, kSquare);
  EXPECT_EQ("IN;PU;PA0,0;SP4;\nPU400,1200;\nPD400,1600;\nPD800,1600;\nPD800,1200;\nPD400,1200;\nSP;\n", r.out);
}

std::string Nested(int depth) {
  std::string s = "<svg xmlns='http://www.w3.org/2000/svg'>\n";
  for (int i = 0; i < depth; ++i) s += "<g>";
  for (int i = 0; i < depth; ++i) s += "</g>";
  return s + "\n</svg>";
}

TEST(Svg, BadDocumentsEndTheRunWithTheirReason) {
  struct Case {
    const char* what;
    std::string svg;
    const char* plotline;  // what follows "Ошибка чтения файла `bad.svg': "
    const char* vecthin;   // what follows "Can't read file `bad.svg': "
  };
  const Case cases[] = {
      {"not well-formed", "<svg xmlns='http://www.w3.org/2000/svg'>\n<g>\n</svg>\n",
       "строка 3: Opening and ending tag mismatch: g line 2 and svg\n",
       "line 3: Opening and ending tag mismatch: g line 2 and svg!\n"},
      {"nested a thousand deep", Nested(1000), "строка 2: элементы вложены глубже 256 уровней\n",
       "line 2: элементы вложены глубже 256 уровней!\n"},
      {"a broken gzip stream", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage-garbage", 25),
       "сжатый файл поврежден\n", "сжатый файл поврежден!\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir / "bad.svg", c.svg);
    RunResult r = InDir(dir, {"plotline", "-q", "-o", "bad.647", "bad.svg"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(std::string("Ошибка чтения файла `bad.svg': ") + c.plotline, r.err);
    // Closed properly, as after an HPGL file that could not be read to its end.
    EXPECT_EQ("PS;SO;PK;\r\n", read_file(dir / "bad.647"));
    r = InDir(dir, {"vecthin", "bad.svg"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find(std::string("Can't read file `bad.svg': ") + c.vecthin)) << r.err;
    EXPECT_NE(0, access((dir / "bad.vth").c_str(), F_OK));
  }
}

TEST(Svg, PlotlineTakesPensByHand) {
  TempDir dir;
  write_file(dir / "a.svg", kSquare);
  RunResult r = InDir(dir, {"plotline", "-q", "-P", "#00f=2", "-o", "a.647", "a.svg"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("PS;SO;SP2;MA3400 3270;DA3600 3270#3600 3070#3400 3070#3400 3270;PK;\r\n", read_file(dir / "a.647"));
  r = InDir(dir, {"plotline", "-q", "-P", "only=1", "-o", "a.647", "a.svg"});
  EXPECT_EQ("PS;SO;PK;\r\n", read_file(dir / "a.647"));
  r = InDir(dir, {"plotline", "-q", "-P", "blue", "-o", "b.647", "a.svg"});
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.err.find("Неверное назначение перьев `blue' для ключа -P")) << r.err;
}

TEST(Svg, TellsWhatWasNotDrawn) {
  TempDir dir;
  write_file(dir / "a.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10mm' "
             "height='10mm'><use xlink:href='http://example.com/x.svg#a'/></svg>");
  RunResult r = InDir(dir, {"plotline", "-q", "-o", "a.647", "a.svg"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("Чертеж `a.svg': внешняя ссылка не прочитана: http://example.com/x.svg#a\n", r.err);
}

TEST(Svg, PlotlineDrawsTextInTheStrokeFont) {
  TempDir dir;
  write_file(dir / "a.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' viewBox='0 0 100 50'>"
             "<text x='10' y='20' font-size='10' font-family='Arial'>H</text></svg>");
  RunResult r = InDir(dir, {"plotline", "-q", "-a", "corner", "-o", "a.647", "a.svg"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("Чертеж `a.svg': шрифт заменен штриховым: Arial\n", r.err);
  // The H's body, 3.5 by 7 mm from (10, 20) on the page, lies 1 mm in from the
  // working zone's corner and 30 mm above it: x 11 to 14.5 mm, y 31 to 38 mm.
  const std::string out = read_file(dir / "a.647");
  const std::regex point("([0-9]+) ([0-9]+)");
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, n = 0;
  for (auto m = std::sregex_iterator(out.begin(), out.end(), point); m != std::sregex_iterator(); ++m, ++n) {
    const int x = std::stoi((*m)[1]), y = std::stoi((*m)[2]);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  EXPECT_GE(n, 6) << out;
  EXPECT_EQ(220, x0) << out;
  EXPECT_EQ(290, x1) << out;
  EXPECT_EQ(620, y0) << out;
  EXPECT_EQ(760, y1) << out;
}

}  // namespace
