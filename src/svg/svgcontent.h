#pragma once
// What an SVG document draws, read once and held: polylines on the SVG page in
// millimetres (y down, as in SVG), each with its pen.

#include <cstddef>
#include <string>
#include <vector>

struct SvgPoint {
  double x, y;
};

// One polyline: its points run from `first` to the next polyline's first.
struct SvgLine {
  std::size_t first;
  unsigned pen;   // counted from 0, as a Plotter takes it
  int rgb = -1;   // the colour it was given its pen by (0xRRGGBB), -1 for none
  int layer = -1; // its Inkscape layer, in SvgContent::layers; -1 for none
};

// A text for the user: its classic words, marked for translation, and what
// follows them as it stands (a name, a number, the XML parser's own message).
struct SvgNote {
  const char* text = "";
  std::string detail;
  bool operator==(const SvgNote&) const = default;
  // The note with its words as `translate` gives them.
  std::string Shown(const char* (*translate)(const char*)) const;
};

struct SvgContent {
  // Enough for a path of millions of segments; a drawing with more points is
  // refused rather than let grow towards the memory's end (16 bytes a point).
  static constexpr std::size_t kMaxPoints = std::size_t{1} << 23;

  std::vector<SvgPoint> points;
  std::vector<SvgLine> lines;
  std::vector<std::string> layers;  // the labels of the Inkscape layers
  // The page, in mm; unknown when the document gives neither a size nor a viewBox.
  double width = 0, height = 0;
  bool pageKnown = false;
  // Why the document could not be read (empty when it could), and the line of
  // the file where that was found (0 when none applies). What was read before a
  // failure is dropped.
  SvgNote failure;
  long failureLine = 0;
  // What was read but not drawn as the document would have it, once each.
  std::vector<SvgNote> notices;

  bool Failed() const { return *failure.text || !failure.detail.empty(); }

  std::size_t End(std::size_t line) const {
    return line + 1 < lines.size() ? lines[line + 1].first : points.size();
  }
  void Note(const char* text, const std::string& detail = "");
  void Fail(const char* text, const std::string& detail = "", long line = 0);
};
