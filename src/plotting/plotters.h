#pragma once

#include "plotting/geometry.h"

class Stream6470;

// The pen-down length a plotter was handed, and what its working zone kept of
// it, in millimetres.
struct DrawnLength {
  double given = 0;
  double kept = 0;
  // The share cut off, from 0 to 1.
  double CutShare() const { return given > 0 ? 1 - kept / given : 0; }
};

// Device-independent plotter: shifts every point, clips strokes to its rectangle
// (the paper's working zone), defers pen-up moves and hands what is visible to the
// device operations. Millimetres, y up.
class Plotter : public DRectangle {
 public:
  enum rc { OK = 0, COORD = 1, CLOSED = 2 };

  Plotter(const Paper& paper, const Coord& shift);

  rc MoveTo(const Coord& p);
  rc LineTo(const Coord& p);
  // A point in plotter steps of 1/20 mm, as a .647 file holds it: in millimetres
  // here; a device that writes steps may write it as it stands.
  virtual rc MoveToSteps(long x, long y) { return MoveTo(Coord(x / 20.0, y / 20.0)); }
  virtual rc LineToSteps(long x, long y) { return LineTo(Coord(x / 20.0, y / 20.0)); }
  // Runs DoClose once; afterwards moves and strokes answer CLOSED.
  void Close();
  const DrawnLength& Length() const { return length; }

 protected:
  // Device operations; points given to them are always inside the rectangle.
  virtual int DoMoveTo(const Coord& c) = 0;
  virtual int DoLineTo(const Coord& c) = 0;
  virtual void DoClose() {}

 private:
  bool Beside(const Coord& a, const Coord& b) const;

 public:
  // Pens counted from 0; not filtered by the plotter.
  virtual int SelectPen(unsigned pen) = 0;
  // Non-zero when the device can take the next drawing element.
  virtual operator int() { return closed ? 0 : 1; }

  virtual ~Plotter() = default;

 protected:
  Coord current;  // where the last move or stroke ended, shift included, unclipped
  Coord last;     // where the device's pen is
  short closed;
  Coord shift;
  DrawnLength length;
};

// Where the CM-6470 stands after the commands written so far: its pen and the
// point of its last move or stroke, in steps.
struct PlotterPlace {
  unsigned pen = 0;     // the number sent with SP (1 to 6); 0 before any
  long x = 0, y = 0;    // the last MA or DA
  bool placed = false;  // an MA or DA has been written
  bool down = false;    // the last of them was a stroke (DA)
  bool operator==(const PlotterPlace&) const = default;
};

// Writes CM-6470 commands, in steps of 1/20 mm, to a Stream6470 it does not own.
class Plotter6470 : public Plotter {
 public:
  Plotter6470(Stream6470& s, const Paper& paper, const Coord& shift);
  // Closes (the closing commands go to the stream); never waits for the stream.
  ~Plotter6470() override;
  Plotter6470(const Plotter6470&) = delete;
  Plotter6470& operator=(const Plotter6470&) = delete;

  // Millimetres to plotter steps, truncated toward zero.
  static long convert(double mm);
  // What the plotter can reach, in millimetres; every output is trimmed to it.
  static DRectangle Reach() { return DRectangle(0, 0, 420, 297); }
  // The number "SP" selects for a pen counted from 0.
  static long PenNumber(unsigned pen);

  // The commands for strokes already in steps (see StrokeStore).
  void SelectNumber(long number);
  void MoveSteps(long x, long y);
  void DrawSteps(long x, long y);

  int SelectPen(unsigned pen) override;
  operator int() override;
  // Inside the working zone, unshifted, a move (before the stroke that follows
  // it, as every move) and a stroke are written as they stand, so that a saved
  // stream plots exactly as it was saved (the millimetres between would lose a
  // step now and then, and a move to where the pen stands); anything else is
  // clipped as in millimetres.
  rc MoveToSteps(long x, long y) override;
  rc LineToSteps(long x, long y) override;
  // The closing commands, in a line of their own when the line was empty; Close
  // writes them once, this again when they were lost.
  void WriteClosing();

  // The place after the last complete command. While a command is being written
  // (and the stream hands on the line it completes) it is still the one before.
  const PlotterPlace& Where() const { return place; }

 protected:
  int DoMoveTo(const Coord& c) override;
  int DoLineTo(const Coord& c) override;
  void DoClose() override;

 private:
  Stream6470* stream;
  PlotterPlace place;
  struct {
    bool wanted = false;  // MoveToSteps's move, not yet written
    long x = 0, y = 0;
  } moveSteps;
};
