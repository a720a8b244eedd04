#pragma once

// Points, rectangles and sheets, in millimetres with y pointing up.

struct Coord {
  double x = 0, y = 0;

  Coord() = default;
  Coord(double ix, double iy) : x(ix), y(iy) {}

  Coord operator+(const Coord& c) const { return Coord(x + c.x, y + c.y); }
  bool operator==(const Coord& c) const { return x == c.x && y == c.y; }
  bool operator!=(const Coord& c) const { return x != c.x || y != c.y; }
};

// Both coordinates of a point in one register, for arithmetic done on each the
// same as on a lone double (each operation rounds alike), with one divider's
// turn where two divisions would wait for each other.
using CoordLanes = double __attribute__((vector_size(16)));
inline CoordLanes Lanes(double x, double y) { return CoordLanes{x, y}; }
inline CoordLanes Lanes(const Coord& c) { return CoordLanes{c.x, c.y}; }
inline Coord ToCoord(CoordLanes p) { return Coord(p[0], p[1]); }

struct DRectangle {
  Coord Origin;  // lower-left corner
  Coord Size;    // width, height; never negative

  DRectangle() = default;
  DRectangle(double x, double y, double w, double h) : Origin(x, y), Size(w, h) {}

  double Left() const { return Origin.x; }
  double Right() const { return Origin.x + Size.x; }
  double Bottom() const { return Origin.y; }
  double Top() const { return Origin.y + Size.y; }

  // Closed: edges and corners are over the rectangle.
  bool Over(const Coord& c) const {
    return Left() <= c.x && c.x <= Right() && Bottom() <= c.y && c.y <= Top();
  }
  void Trim(const DRectangle& r);
};

// A sheet (the rectangle) with its margins. Left(), Bottom(), Width() and
// Height() describe the working zone and hide the sheet's own edges.
struct Paper : DRectangle {
  double MLeft = 0, MRight = 0, MTop = 0, MBottom = 0;

  Paper() = default;
  // Note the order: bottom margin before top margin.
  Paper(double x, double y, double w, double h, double ml, double mr, double mb, double mt)
      : DRectangle(x, y, w, h), MLeft(ml), MRight(mr), MTop(mt), MBottom(mb) {}

  double Left() const { return DRectangle::Left() + MLeft; }
  double Bottom() const { return DRectangle::Bottom() + MBottom; }
  double Width() const { return Size.x - MLeft - MRight; }
  double Height() const { return Size.y - MTop - MBottom; }
  // The middle of the whole sheet, margins not counted: where the classic rule
  // puts an HPGL drawing's (0, 0).
  Coord Centre() const { return Coord(Origin.x + Size.x / 2, Origin.y + Size.y / 2); }
};
