// Bytes as the command lines a plotter gets (split at line feeds), carried out
// by the motion model as plotsim -m does, and resumed from one of them as
// plotline -r does. The first line is also read as a motion model text (-M, -m).
//
// Properties: every line takes a finite, non-negative time; the pen stays in
// the reach and is 0 to 6; the pen is lifted at most as often as it was
// lowered; a resumed stream draws exactly the strokes the whole stream draws
// from that line on; an accepted model text reads back from its own form as the
// same parameters.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plotting/drawn_strokes_testing.h"
#include "plotting/measuringstream6470.h"
#include "plotting/motionmodel.h"
#include "plotting/resumestream6470.h"

namespace {

// Carries the lines out, checking the model after each.
void Check(const std::vector<std::string>& lines, const MotionParams& params) {
  MotionModel m(params);
  size_t n = 0;
  for (const std::string& l : lines) {
    ++n;
    const double s = m.Line(l);
    FUZZ_CHECK(std::isfinite(s) && s >= 0, "line %zu takes %g s", n, s);
    FUZZ_CHECK(m.X() >= 0 && m.X() <= MotionModel::kReachX && m.Y() >= 0 &&
                   m.Y() <= MotionModel::kReachY,
               "pen at %ld %ld after line %zu", m.X(), m.Y(), n);
    FUZZ_CHECK(m.Pen() >= 0 && m.Pen() <= MotionModel::kPens, "pen %d", m.Pen());
    const MotionTotals& t = m.Totals();
    FUZZ_CHECK(t.lifts <= t.drops && t.drops <= t.lifts + 1, "%ld lifts, %ld drops", t.lifts,
               t.drops);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Lines as Send gets them: C strings, so a NUL ends one.
  std::vector<std::string> lines;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start).c_str());
    start = end + 1;
  }

  MotionParams params;
  if (ParseMotion(lines[0].c_str(), &params).ok) {
    MotionParams again;
    FUZZ_CHECK(ParseMotion(FormatMotion(params).c_str(), &again).ok &&
                   FormatMotion(again) == FormatMotion(params),
               "model text %s does not read back", FormatMotion(params).c_str());
  }

  Check(lines, params);
  const size_t from = 1 + (size ? data[size - 1] : 0) % lines.size();
  RecordedLines target;
  MeasuringStream6470 tap(params, 9600);
  ResumeStream6470 resume(target, from);
  resume.Tap(&tap);
  for (const std::string& l : lines) resume.Send(l.c_str());
  FUZZ_CHECK(DrawnStrokes(target.got) == DrawnStrokes(lines, from),
             "resumed at line %zu of %zu, the strokes differ", from, lines.size());
  FUZZ_CHECK(tap.Lines() == static_cast<long>(target.got.size()), "tap saw %ld of %zu lines",
             tap.Lines(), target.got.size());
  FUZZ_CHECK(std::isfinite(tap.PlotSeconds()) && tap.PlotSeconds() >= 0, "plot takes %g s",
             tap.PlotSeconds());
  return 0;
}
