#include "plotting/placement.h"

#include <algorithm>
#include <cstring>

#include "plotting/drawings.h"

namespace {

// Beyond any point a drawing can hand a plotter: 32-bit plotter units.
constexpr double kFar = 1e12;

}  // namespace

bool ParsePlacement(const char* text, Placement& mode) {
  struct Name {
    const char* text;
    Placement mode;
  };
  static const Name names[] = {{"centre", Placement::Centre},
                               {"center", Placement::Centre},
                               {"corner", Placement::Corner},
                               {"fit", Placement::Fit}};
  if (!text) return false;
  for (const Name& n : names) {
    if (std::strcmp(text, n.text) == 0) {
      mode = n.mode;
      return true;
    }
  }
  return false;
}

const char* PlacementName(Placement mode) {
  switch (mode) {
    case Placement::Corner:
      return "corner";
    case Placement::Fit:
      return "fit";
    case Placement::Centre:
      break;
  }
  return "centre";
}

void Extent::Add(const Coord& c) {
  if (empty) {
    min = max = c;
    empty = false;
    return;
  }
  if (c.x < min.x) min.x = c.x;
  if (c.y < min.y) min.y = c.y;
  if (c.x > max.x) max.x = c.x;
  if (c.y > max.y) max.y = c.y;
}

MeasuringPlotter::MeasuringPlotter()
    : Plotter(Paper(-kFar, -kFar, 2 * kFar, 2 * kFar, 0, 0, 0, 0), Coord(0, 0)) {}

// A stroke that no move came before starts at the sheet's origin, which here is
// the far corner: a point of no drawing, left out.
int MeasuringPlotter::DoMoveTo(const Coord& c) {
  if (c != Coord(-kFar, -kFar)) drawn.Add(c);
  return 0;
}

int MeasuringPlotter::DoLineTo(const Coord& c) {
  drawn.Add(c);
  return 0;
}

void UnitExtent::Add(int32_t x, int32_t y) {
  if (empty) {
    minX = maxX = x;
    minY = maxY = y;
    empty = false;
    return;
  }
  minX = std::min(minX, x);
  minY = std::min(minY, y);
  maxX = std::max(maxX, x);
  maxY = std::max(maxY, y);
}

Extent UnitExtent::Drawn() const {
  Extent e;
  if (empty) return e;
  e.empty = false;
  e.min = Coord(minX, minY);
  e.max = Coord(maxX, maxY);
  return e;
}

Layout Layout::Units() {
  Layout l;
  l.identity = true;
  return l;
}

void Layout::Take(const Paper& paper) {
  if (mode == Placement::Corner || (mode == Placement::Fit && (!measured || drawn.empty)))
    Corner(paper);
  else if (mode == Placement::Fit)
    Fit(paper);
}

void Layout::Corner(const Paper& paper) {
  origin = Coord(paper.Left(), paper.Bottom());
  from = Coord(0, 0);
  num = 1;
  den = DrawingHPGL::kUnitsPerMm;
}

// The axis with less room for the drawing sets the scale and is filled edge to
// edge; the other is centred. A single point keeps its natural size, centred.
void Layout::Fit(const Paper& paper) {
  const double w = paper.Width(), h = paper.Height();
  const double dx = drawn.max.x - drawn.min.x, dy = drawn.max.y - drawn.min.y;
  const bool point = dx == 0 && dy == 0;
  const bool byWidth = !point && (dy == 0 || (dx > 0 && w * dy <= h * dx));
  const bool byHeight = !point && !byWidth;
  from = drawn.min;
  num = point ? 1 : byWidth ? w : h;
  den = point ? DrawingHPGL::kUnitsPerMm : byWidth ? dx : dy;
  const double padx = byWidth ? 0 : (w - (dx * num) / den) / 2;
  const double pady = byHeight ? 0 : (h - (dy * num) / den) / 2;
  origin = Coord(paper.Left() + padx, paper.Bottom() + pady);
}

Extent MeasureUnits(DrawingHPGL& drawing, std::size_t holdBytes) {
  const Layout kept = drawing.layout;
  const HpglSheet sheet = drawing.sheet;
  drawing.layout = Layout::Units();
  drawing.sheet = HpglSheet{};
  drawing.sheet.measuring = true;
  Extent drawn;
  if (hpgl_reading() == HpglReading::Extended) {
    // The extended reading draws fills for the paper, which is not known while
    // the drawing is measured: what it drew then cannot go out, it is read
    // again. Its points count as read, not truncated: a plotter measures them.
    MeasuringPlotter m;
    drawing.Rewind();
    do drawing >> m;
    while (++drawing);
    drawn = m.Drawn();
  } else {
    drawn = drawing.ReadUnits(holdBytes);
  }
  drawing.layout = kept;
  drawing.sheet = sheet;
  drawing.Rewind();
  return drawn;
}

void Place(DrawingHPGL& drawing, Placement mode, const Paper& paper, std::size_t holdBytes) {
  if (mode == Placement::Fit && !drawing.layout.HasExtent())
    drawing.layout.Measured(MeasureUnits(drawing, holdBytes));
  drawing.layout.Use(mode);
  drawing.layout.Take(paper);
  drawing.ReadFor(paper);
}
