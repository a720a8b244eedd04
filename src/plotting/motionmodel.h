#pragma once
// How long a CM-6470 takes to carry out its command lines: a coarse model of the
// mechanics, shared by the estimate of a plot and by the emulator that plays such
// a plotter.
//
// Every move runs along the straight line between its points, starts and ends at
// rest (no blending of corners), speeds up and slows down at one acceleration,
// and is capped at the pen-down or pen-up speed. Lifting and dropping the pen and
// changing it take fixed times. PS and PK put the pen away and go to the origin,
// SO goes to the origin with the pen up.

#include <functional>
#include <string>
#include <string_view>

struct MotionParams {
  double downSpeed = 100;   // mm/s with the pen on the paper
  double upSpeed = 200;     // mm/s with the pen up
  double accel = 2000;      // mm/s^2; 0: speed is reached at once
  double lift = 0.03;       // s to lift the pen
  double drop = 0.03;       // s to lower it
  double penChange = 2;     // s to put a pen away and take another (or none)
  int buffer = 0;           // lines the plotter takes while it still draws; 0: it
                            // answers a line once it has drawn it
};

// The result of reading a parameter text: empty when accepted, else the word
// that was not understood.
struct MotionParse {
  bool ok = true;
  std::string word;
  // A known key with a value out of its range: what it takes, besides 0 where
  // zero is set, lo to hi (a whole number for the buffer).
  std::string key;
  bool zero = false;
  double lo = 0, hi = 0;
  bool whole = false;
};

// Reads "key=value,..." (keys down, up, accel, lift, drop, pen, buffer) over the
// defaults in *params; on a rejected word *params is left as it was.
MotionParse ParseMotion(const char* text, MotionParams* params);
// The parameters in the form ParseMotion reads.
std::string FormatMotion(const MotionParams& params);

// What the mechanics did, summed over the lines.
struct MotionTotals {
  double downMm = 0;
  double upMm = 0;
  long lifts = 0;
  long drops = 0;
  long selections = 0;  // SP commands
  long penChanges = 0;  // of them (and of PS, PK) those that changed the pen
  double seconds = 0;
};

class MotionModel {
 public:
  // Steps of the plotter (1/20 mm) and its reach in steps.
  static constexpr double kStepMm = 0.05;
  static constexpr long kReachX = 8400;
  static constexpr long kReachY = 5940;
  static constexpr int kPens = 6;

  MotionModel() = default;
  explicit MotionModel(const MotionParams& params) : params(params) {}

  // Carries out one command line (commands ended or separated by ";", "#"
  // repeating a mnemonic); answers the seconds its motion takes. A faulty command
  // is skipped as the plotter skips it; a point beyond the reach stops at its edge.
  double Line(std::string_view line);

  // Seconds for a straight move of mm millimetres at the given top speed.
  double MoveSeconds(double mm, double speed) const;

  // Told of every stroke as the lines are carried out: the pen held (0: none)
  // and the ends, in steps.
  using StrokeFn = std::function<void(int pen, long x0, long y0, long x1, long y1)>;
  void OnStroke(StrokeFn f) { onStroke = std::move(f); }

  const MotionParams& Params() const { return params; }
  const MotionTotals& Totals() const { return totals; }
  int Pen() const { return pen; }  // 0: none held
  long X() const { return x; }     // in steps
  long Y() const { return y; }
  bool PenDown() const { return down; }

 private:
  double Command(std::string_view mnemonic, std::string_view args);
  double MoveTo(long tx, long ty, bool draw);
  double Lift();
  double ChangePen(int to);

  MotionParams params;
  StrokeFn onStroke;
  MotionTotals totals;
  int pen = 0;
  long x = 0, y = 0;
  bool down = false;
};
