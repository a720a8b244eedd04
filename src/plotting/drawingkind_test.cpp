#include "plotting/drawingkind.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plotting/recording_plotter_testing.h"

namespace {

using namespace std::string_literals;

TEST(DrawingKind, ChoosesByNameThenByFirstBytes) {
  struct Case {
    const char* name;
    std::string head;
    DrawingKind kind;
  } cases[] = {
      // The extension decides first, whatever the file holds.
      {"X.647", "IN;PA0,0;", DrawingKind::Cm6470},
      {"A.B.647", "", DrawingKind::Cm6470},
      {"647", "", DrawingKind::Cm6470},  // no dot: the whole name is compared
      {"/d.647/x", "IN;", DrawingKind::HPGL},
      {"C:\\D.647\\X", "IN;", DrawingKind::HPGL},
      {"X.647A", "IN;", DrawingKind::HPGL},
      {"X.64", "IN;", DrawingKind::HPGL},
      // A saved stream under another name: as every .647 begins.
      {"b.out", "PS;SO;SP1;MA200 400;", DrawingKind::Cm6470},
      {"b.out", "\r\n  PS;SO;PK;\r\n", DrawingKind::Cm6470},
      {"b.plt", "PS;PA0,0;", DrawingKind::HPGL},  // HP-GL/2's plot size
      {"b.plt", "SO;PS;", DrawingKind::HPGL},
      // HPGL and its PCL wrapper, labels in any code page.
      {"a.plt", "IN;SP1;PA0,0;PD100,100;", DrawingKind::HPGL},
      {"a.pcl",
       "\x1b"
       "E\x1b%0BIN;SP1;PE<=;",
       DrawingKind::HPGL},
      {"a.plt", "LB\xd0\x9f\xd1\x80\x03;", DrawingKind::HPGL},
      // SVG as XML, compressed (binary) or cut off in its prologue; the SVG
      // reader tells another root.
      {"a.plt", "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg'>", DrawingKind::SVG},
      {"a.svgz", "\x1f\x8b\x08\0\0\0\0\0"s, DrawingKind::SVG},
      {"a.svg", "<?xml version='1.0'?><!-- " + std::string(600, '-'), DrawingKind::SVG},
      {"a.svg", "<!-- " + std::string(600, 'x'), DrawingKind::SVG},
      {"a.svg.647", "<svg/>", DrawingKind::Cm6470},
      {"a.xml", "<html/>", DrawingKind::SVG},
      // Neither.
      {"a.plt", "", DrawingKind::Unknown},
      {"a.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, DrawingKind::Unknown},
      {"a.bin", "\x01\x02\x04\x05\x06\x07IN;", DrawingKind::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.head);
    EXPECT_EQ(DrawingKindOf(c.name, c.head), c.kind);
  }
}

TempFiles temp_files;

std::string Temp(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + "drawingkind_" + std::to_string(getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary) << text;
  temp_files.paths.push_back(path);
  return path;
}

// The file is read from its start after the kind was told from it, and the
// drawing made is the kind's: a saved stream replays its strokes.
TEST(DrawingKind, OpensTheKindsDrawingAtTheFilesStart) {
  const std::string path = Temp("saved.out", "PS;SO;SP1;MA200 400;DA600 400;PK;\r\n");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(file);
  const DrawingKind kind = DrawingKindOf(path, file);
  EXPECT_EQ(kind, DrawingKind::Cm6470);
  std::unique_ptr<Drawing> drawing = OpenDrawingAs<PlainDrawing>(kind, file, Coord(210, 148.5));
  ASSERT_TRUE(dynamic_cast<Drawing6470*>(drawing.get()));
  RecordingPlotter plotter(Paper(0, 0, 420, 297, 0, 0, 0, 0));
  Replay(*drawing, plotter);
  EXPECT_EQ(plotter.calls, "P 0\nM 10 20\nL 30 20\n");

  drawing =
      OpenDrawing(DrawingKind::HPGL, Temp("a.plt", "PU0,0;PD400,0;").c_str(), Coord(210, 148.5));
  ASSERT_TRUE(dynamic_cast<DrawingHPGL*>(drawing.get()));
  RecordingPlotter hpgl(Paper(0, 0, 420, 297, 0, 0, 0, 0));
  Replay(*drawing, hpgl);
  EXPECT_EQ(hpgl.calls, "M 210.025 148.525\nL 220.025 148.525\n");
}

}  // namespace
