#include "plotting/plotters.h"

#include <cmath>

#include "plotting/streams.h"

namespace {

double Distance(const Coord& a, const Coord& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Both ends past the same edge, each within the zone the other way: nothing of
// the stroke is kept, and the clipping would move neither end. Most strokes of
// a drawing larger than the sheet are such; they need no slopes worked out.
bool Plotter::Beside(const Coord& a, const Coord& b) const {
  const double L = Left(), R = Right(), B = Bottom(), T = Top();
  const bool acrossX = (a.x < L && b.x < L) || (a.x > R && b.x > R);
  const bool acrossY = (a.y < B && b.y < B) || (a.y > T && b.y > T);
  const bool withinX = L <= a.x && a.x <= R && L <= b.x && b.x <= R;
  const bool withinY = B <= a.y && a.y <= T && B <= b.y && b.y <= T;
  return (acrossX && withinY) || (acrossY && withinX);
}

Plotter::Plotter(const Paper& paper, const Coord& sh)
    : DRectangle(paper.Left(), paper.Bottom(), paper.Width(), paper.Height()),
      current(paper.Origin),
      last(-1, -1),
      closed(0),
      shift(sh) {}

Plotter::rc Plotter::MoveTo(const Coord& p) {
  if (closed) return CLOSED;
  current = p + shift;
  return OK;
}

// The operations and their order are fixed: .647 output is compared byte for byte
// with other generators, and a clipped coordinate is later truncated to steps.
Plotter::rc Plotter::LineTo(const Coord& p) {
  if (closed) return CLOSED;
  Coord P = p + shift;
  Coord& C = current;
  if (Over(P) && Over(C)) {
    const double d = Distance(C, P);
    length.given += d;
    length.kept += d;
    if (C != last) DoMoveTo(C);
    current = P;
    last = P;
    DoLineTo(last);
    return OK;
  }
  const Coord S = P;
  length.given += Distance(C, P);
  if (Beside(C, P)) {
    current = S;
    return COORD;
  }

  double k = P.x != C.x ? (P.y - C.y) / (P.x - C.x) : 0;
  const double L = Left();
  if (C.x < L) {
    if (P.x >= L) C.y = C.y + (L - C.x) * k, C.x = L;
  } else if (P.x < L) {
    P.y = P.y + (L - P.x) * k, P.x = L;
  }
  const double R = Right();
  if (C.x > R) {
    if (P.x <= R) C.y = C.y + (R - C.x) * k, C.x = R;
  } else if (P.x > R) {
    P.y = P.y + (R - P.x) * k, P.x = R;
  }

  k = P.y != C.y ? (P.x - C.x) / (P.y - C.y) : 0;
  const double T = Top();
  if (C.y > T) {
    if (P.y <= T) C.x = C.x + (T - C.y) * k, C.y = T;
  } else if (P.y > T) {
    P.x = P.x + (T - P.y) * k, P.y = T;
  }
  const double B = Bottom();
  if (C.y < B) {
    if (P.y >= B) C.x = C.x + (B - C.y) * k, C.y = B;
  } else if (P.y < B) {
    P.x = P.x + (B - P.y) * k, P.y = B;
  }

  if (P != C && Over(P) && Over(C)) {
    length.kept += Distance(C, P);
    if (C != last) DoMoveTo(C);
    last = P;
    DoLineTo(last);
  }
  current = S;
  return COORD;
}

void Plotter::Close() {
  if (closed) return;
  DoClose();
  closed = 1;
}

Plotter6470::Plotter6470(Stream6470& s, const Paper& paper, const Coord& shift)
    : Plotter(paper, shift), stream(&s) {
  Trim(Reach());
  *stream << "PS;"
          << "SO;";
}

// Close has to run here: in the base destructor DoClose would resolve to the empty base version.
Plotter6470::~Plotter6470() { Close(); }

long Plotter6470::convert(double mm) { return static_cast<long>(mm * 20); }

long Plotter6470::PenNumber(unsigned pen) {
  unsigned short number = static_cast<unsigned short>(pen + 1);
  if (number > 6) number = 6;
  return number;
}

int Plotter6470::SelectPen(unsigned pen) {
  SelectNumber(PenNumber(pen));
  return 0;
}

void Plotter6470::SelectNumber(long number) {
  *stream << "SP" << number << ';';
  place.pen = static_cast<unsigned>(number);
}

void Plotter6470::MoveSteps(long x, long y) {
  stream->Command("MA", x, y);
  place = {place.pen, x, y, true, false};
}

void Plotter6470::DrawSteps(long x, long y) {
  stream->Command("DA", x, y);
  place = {place.pen, x, y, true, true};
}

Plotter6470::operator int() { return *stream; }

Plotter::rc Plotter6470::MoveToSteps(long x, long y) {
  const Coord p(x / 20.0, y / 20.0);
  moveSteps.wanted = false;
  if (closed || shift != Coord(0, 0) || !Over(p)) return MoveTo(p);
  // Deferred as every move is, but kept in steps, and written even where the pen
  // already stands, as the file has it.
  current = p;
  moveSteps = {true, x, y};
  return OK;
}

Plotter::rc Plotter6470::LineToSteps(long x, long y) {
  const Coord p(x / 20.0, y / 20.0);
  const bool move = moveSteps.wanted;
  moveSteps.wanted = false;
  if (closed || shift != Coord(0, 0) || !Over(p) || !Over(current)) return LineTo(p);
  const double d = Distance(current, p);
  length.given += d;
  length.kept += d;
  if (move)
    MoveSteps(moveSteps.x, moveSteps.y);
  else if (current != last)
    DoMoveTo(current);
  DrawSteps(x, y);
  current = last = p;
  return OK;
}

int Plotter6470::DoMoveTo(const Coord& c) {
  MoveSteps(convert(c.x), convert(c.y));
  return 0;
}

int Plotter6470::DoLineTo(const Coord& c) {
  DrawSteps(convert(c.x), convert(c.y));
  return 0;
}

// The last line goes out whatever its length, and on to the file, so that a
// failed write shows in the readiness.
void Plotter6470::DoClose() { WriteClosing(); }

void Plotter6470::WriteClosing() {
  *stream << "PK;";
  stream->Flush();
  stream->Sync();
}
