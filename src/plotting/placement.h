#pragma once
// Where an HPGL drawing lands on the sheet: with its (0, 0) on the sheet's centre
// (the classic rule), with its (0, 0) on the working zone's lower-left corner, or
// scaled uniformly to the largest size that fits the working zone.

#include <cstddef>
#include <cstdint>

#include "plotting/geometry.h"
#include "plotting/plotters.h"

class DrawingHPGL;

enum class Placement { Centre, Corner, Fit };

// "centre" (or "center"), "corner", "fit"; false, and mode unchanged, for any other text.
bool ParsePlacement(const char* text, Placement& mode);
const char* PlacementName(Placement mode);

// The bounding box of what was drawn.
struct Extent {
  bool empty = true;
  Coord min, max;

  void Add(const Coord& c);
};

// A plotter that only measures. Its rectangle spans every value a drawing can hand
// it, so nothing is clipped; it keeps the extent of the strokes it is given. Pen-up
// moves that no stroke follows cost nothing, as on every plotter, and do not count.
class MeasuringPlotter : public Plotter {
 public:
  MeasuringPlotter();

  int SelectPen(unsigned) override { return 0; }
  const Extent& Drawn() const { return drawn; }

 protected:
  int DoMoveTo(const Coord& c) override;
  int DoLineTo(const Coord& c) override;

 private:
  Extent drawn;
};

// What a MeasuringPlotter measures of the same moves and draws, taken in whole
// units straight from a drawing's reading, without a plotter's work per point.
class UnitExtent {
 public:
  void Move(int32_t x, int32_t y) {
    cx = x;
    cy = y;
    moved = true;
  }
  // A draw counts from the point the pen stands on, unless the pen is down
  // there already or no move came yet (a plotter then starts on its sheet's
  // corner, which MeasuringPlotter leaves out).
  void Draw(int32_t x, int32_t y) {
    if (moved && (cx != lx || cy != ly)) Add(cx, cy);
    Add(x, y);
    cx = lx = x;
    cy = ly = y;
    moved = true;
  }
  Extent Drawn() const;

 private:
  void Add(int32_t x, int32_t y);

  int32_t cx = 0, cy = 0;    // where the pen stands
  bool moved = false;        // once the pen stands on a point of the drawing
  int32_t lx = -1, ly = -1;  // where the pen went down last, as a plotter starts
  bool empty = true;
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// How a placed drawing's plotter units become millimetres, on each axis
//   mm = origin + (units - from) * num / den.
// Written that way, an edge of the drawing lands exactly on the zone's edge when
// num is the zone's size and den the drawing's. Inactive, the drawing keeps the
// centre rule.
class Layout {
 public:
  bool Active() const { return mode != Placement::Centre || identity; }
  Placement Mode() const { return mode; }

  double X(double units) const { return origin.x + ((units - from.x) * num) / den; }
  double Y(double units) const { return origin.y + ((units - from.y) * num) / den; }
  // X and Y at once, to the same bits.
  Coord At(double ux, double uy) const {
    return ToCoord(Lanes(origin) + ((Lanes(ux, uy) - Lanes(from)) * num) / den);
  }
  // The other way: the plotter units of a point on the paper, and how many make
  // a millimetre.
  double UnitsX(double mm) const { return from.x + ((mm - origin.x) * den) / num; }
  double UnitsY(double mm) const { return from.y + ((mm - origin.y) * den) / num; }
  double UnitsPerMm() const { return den / num; }

  // Sets the mode; Fit needs the drawing's extent in plotter units (Measured).
  void Use(Placement m) { mode = m; }
  void Measured(const Extent& units) {
    drawn = units;
    measured = true;
  }
  bool HasExtent() const { return measured; }
  // Fits the layout to the paper's working zone; does nothing for Centre.
  void Take(const Paper& paper);

  // Millimetres equal to plotter units, for measuring.
  static Layout Units();

 private:
  void Corner(const Paper& paper);
  void Fit(const Paper& paper);

  Placement mode = Placement::Centre;
  bool identity = false;
  bool measured = false;
  Extent drawn;
  Coord origin, from;
  double num = 1, den = 1;
};

// Places the drawing on the paper; every paper it takes later moves it along.
// Fit first reads the whole drawing once to measure it (the first time only),
// which leaves the drawing on its first element; with holdBytes it keeps what
// it read (DrawingHPGL::Hold), so that it is replayed from memory from then on.
// Centre restores the centre rule. The extended reading reads the drawing for
// the paper (DrawingHPGL::ReadFor).
void Place(DrawingHPGL& drawing, Placement mode, const Paper& paper, std::size_t holdBytes = 0);

// The extent of what the drawing draws, in plotter units; the drawing is rewound.
Extent MeasureUnits(DrawingHPGL& drawing, std::size_t holdBytes = 0);
