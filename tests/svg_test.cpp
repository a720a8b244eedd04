// SVG drawings through plotline and vecthin, as a user gives them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/test_locale.h"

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

std::string Page(const std::string& body, const std::string& size = "width='10mm' height='10mm'") {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + size +
         ">\n" + body + "</svg>\n";
}

// Twelve levels of ten entities each: 10^12 characters if expanded.
std::string Laughs() {
  std::string s = "<?xml version='1.0'?>\n<!DOCTYPE svg [<!ENTITY a0 'ha'>";
  for (int i = 1; i <= 12; ++i) {
    s += "<!ENTITY a" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) s += "&a" + std::to_string(i - 1) + ";";
    s += "'>";
  }
  return s + "]>\n" + Page("<path d='&a12;' stroke='black'/>");
}

// text as gzip writes it.
std::string Gzipped(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The first half of bytes, as a download or a copy broken off leaves a file.
std::string CutOff(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

// More segments than a drawing may hold points, two bytes each.
std::string MillionsOfSegments() {
  std::string d = "M0 0";
  for (int i = 0; i < (1 << 23) + 10; ++i) d += "h1";
  return Page("<path stroke='black' d='" + d + "'/>");
}

// Each bad input: its exit status, what plotline writes on the error stream,
// and what vecthin writes there among its usage. A document that cannot be read
// ends the run with status 1, the output closed as after an HPGL file that
// could not be read to its end; one read with a notice is plotted.
TEST(Svg, BadInputsTellWhatWasWrong) {
  struct Case {
    const char* what;
    std::string svg;
    int status;
    std::string plotline;  // the whole error stream
    std::string vecthin;   // a part of it
    // Read by plotline alone: its reading takes half a minute under the
    // sanitizers, and vecthin tells a failure of the reader as the other cases show.
    bool large = false;
  };
  const std::string readError = "Ошибка чтения файла `bad.svg': ";
  const std::string cantRead = "Can't read file `bad.svg': ";
  const std::string told = "Чертеж `bad.svg': ";
  const std::string drawing = "Drawing `bad.svg': ";
  const Case cases[] = {
      {"not well-formed", "<svg xmlns='http://www.w3.org/2000/svg'>\n<g>\n</svg>\n", 1,
       readError + "строка 3: документ XML не разобран: Opening and ending tag mismatch: g line 2 and svg\n",
       cantRead + "line 3: the XML document could not be parsed: Opening and ending tag mismatch: g line 2 "
                  "and svg!\n"},
      {"an entity-expansion bomb", Laughs(), 1,
       readError + "строка 4: документ XML не разобран: Detected an entity reference loop\n",
       cantRead + "line 4: the XML document could not be parsed: Detected an entity reference loop!\n"},
      {"an external entity", "<?xml version='1.0'?>\n<!DOCTYPE svg [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>\n" +
                                 Page("<path d='&e;' stroke='black'/>"),
       1, readError + "строка 4: документ XML не разобран: Attribute references external entity 'e'\n",
       cantRead + "line 4: the XML document could not be parsed: Attribute references external entity 'e'!\n"},
      {"nested a thousand deep", Nested(1000), 1, readError + "строка 2: элементы вложены глубже 256 уровней\n",
       cantRead + "line 2: the elements are nested deeper than 256 levels!\n"},
      {"a broken gzip stream", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage-garbage", 25), 1,
       readError + "сжатый файл поврежден\n", cantRead + "the compressed file is damaged!\n"},
      {"an XML document of another root", "<?xml version='1.0'?>\n<html><body>IN;PD</body></html>\n", 1,
       readError + "строка 2: корневой элемент не svg\n", cantRead + "line 2: the root element is not svg!\n"},
      {"a gzip stream cut off", CutOff(Gzipped(Page("<path d='M0 0 H10' stroke='black'/>"))), 1,
       readError + "сжатый файл поврежден\n", cantRead + "the compressed file is damaged!\n"},
      {"compressed HPGL", Gzipped("IN;SP1;PU0,0;PD100,100;\n"), 1, readError + "в сжатом файле не документ SVG\n",
       cantRead + "the compressed file holds no SVG document!\n"},
      {"millions of segments", MillionsOfSegments(), 1, readError + "строка 2: слишком много точек, более 8 миллионов\n",
       "", true},
      {"a use of its own ancestor",
       Page("<g id='a'><path d='M0 0 H1' stroke='black'/><use xlink:href='#a'/></g>"), 0,
       told + "ссылка use на свой элемент или его предка пропущена: #a\n",
       drawing + "a use of its own element or of an ancestor is left out: #a\n"},
      {"a huge viewBox scale", Page("<path d='M0 0 L1 1' stroke='black'/>", "width='1e300mm' height='1e300mm' viewBox='0 0 1e-300 1e-300'"),
       0, told + "точки с бесконечными или слишком далекими координатами пропущены\n",
       drawing + "points with infinite or too distant coordinates are left out\n"},
      {"numbers beyond a double, NaN and infinity",
       Page("<path d='M0 0 L1e400 0 L 5 5' stroke='black'/>\n<rect width='inf' height='5' stroke='black'/>"
            "<path d='M0 0 L nan 5' stroke='black'/>"),
       0,
       told + "значение атрибута прочитано до ошибки в нем, строка 2: d\n" + told +
           "значение атрибута прочитано до ошибки в нем, строка 3: width\n" + told +
           "значение атрибута прочитано до ошибки в нем, строка 3: d\n",
       drawing + "an attribute's value is read up to an error in it, line 2: d\n"},
      {"external references", Page("<use xlink:href='other.svg#x'/><image href='http://example.com/a.png'/>"), 0,
       told + "растровые изображения не чертятся\n" + told + "внешняя ссылка не прочитана: other.svg#x\n",
       drawing + "raster images are not drawn\n" + drawing + "an external reference is not read: other.svg#x\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir / "bad.svg", c.svg);
    RunResult r = InDir(dir, {"plotline", "-o", "bad.647", "bad.svg"});
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.plotline, r.err);
    if (c.status) {
      EXPECT_EQ("PS;SO;PK;\r\n", read_file(dir / "bad.647"));
    }
    if (c.large) continue;
    std::remove((dir / "bad.vth").c_str());
    r = InDir(dir, {"vecthin", "bad.svg"});
    EXPECT_EQ(c.status, r.status);
    EXPECT_NE(std::string::npos, r.err.find(c.vecthin)) << r.err;
    EXPECT_EQ(c.status == 0, access((dir / "bad.vth").c_str(), F_OK) == 0);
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
  // A layer's label typed in a CP866 or UTF-8 locale names the document's UTF-8 label.
  write_file(dir / "l.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' "
             "width='100mm' height='50mm' viewBox='0 0 100 50'><g inkscape:groupmode='layer' "
             "inkscape:label='Контур'><path d='M10 10 H20' stroke='black'/></g></svg>");
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env = {"LC_ALL=C.UTF-8"};  // the test's locale
  r = run_program({"plotline", "-q", "-P", ToLocaleCodeset("Контур=3", TestLocale()), "-o", "l.647", "l.svg"}, opt);
  EXPECT_EQ("", r.err);
  EXPECT_EQ("PS;SO;SP3;MA3400 3270;DA3600 3270;PK;\r\n", read_file(dir / "l.647"));
}

TEST(Svg, TellsWhatWasNotDrawn) {
  TempDir dir;
  write_file(dir / "a.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10mm' "
             "height='10mm'><use xlink:href='http://example.com/x.svg#a'/></svg>");
  RunResult r = InDir(dir, {"plotline", "-o", "a.647", "a.svg"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("Чертеж `a.svg': внешняя ссылка не прочитана: http://example.com/x.svg#a\n", r.err);
  // -q: no diagnostics, as of the drawing's other notices.
  r = InDir(dir, {"plotline", "-q", "-o", "a.647", "a.svg"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  // A drawing read from a pipe is named as it was given, not by its spool.
  for (const char* input : {"-", "/dev/stdin"}) {
    SCOPED_TRACE(input);
    r = InDir(dir, {"plotline", "-o", "a.647", input}, read_file(dir / "a.svg"));
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("Чертеж `" + std::string(input) + "': внешняя ссылка не прочитана: http://example.com/x.svg#a\n",
              r.err);
    r = InDir(dir, {"plotline", "-q", "-n", input}, "<svg xmlns='http://www.w3.org/2000/svg'>\n<g>\n</svg>\n");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("Ошибка чтения файла `" + std::string(input) +
                  "': строка 3: документ XML не разобран: Opening and ending tag mismatch: g line 2 and svg\n",
              r.err);
  }
}

// plotline -a corner -o a.647 of a 100 x 50 mm page that holds `body`.
RunResult SavedAtTheCorner(const TempDir& dir, const std::string& body) {
  write_file(dir / "a.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' viewBox='0 0 100 50'>" +
                 body + "</svg>");
  return InDir(dir, {"plotline", "-q", "-a", "corner", "-o", "a.647", "a.svg"});
}

TEST(Svg, PlotlineDrawsTextInTheStrokeFont) {
  TempDir dir;
  RunResult r = SavedAtTheCorner(dir, "<text x='10' y='20' font-size='10' font-family='Arial'>H</text>");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);  // -q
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
  r = InDir(dir, {"plotline", "-a", "corner", "-o", "a.647", "a.svg"});
  EXPECT_EQ("Чертеж `a.svg': шрифт заменен штриховым: Arial\n", r.err);
}

// A Cyrillic letter comes out the same under every locale the tests run in:
// Г's stem from (10, 20) up 7 mm on the page and its bar 3.5 mm right, 1 mm in
// from the working zone's corner and 30 mm above it.
TEST(Svg, PlotlineDrawsCyrillicTextUnderAnyLocale) {
  TempDir dir;
  RunResult r = SavedAtTheCorner(dir, "<text x='10' y='20' font-size='10'>\xD0\x93</text>");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ("PS;SO;SP1;MA220 620;DA220 760#290 760;PK;\r\n", read_file(dir / "a.647"));
}

}  // namespace
