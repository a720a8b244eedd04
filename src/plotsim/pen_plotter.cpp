/*
 * Carries out plotter commands by updating the pen, its position and the counters. RunLine splits
 * a line and hands each command to Run, which answers an untranslated reason if it is faulty; the
 * rest of the line is still carried out. Strokes go on to the sink, if there is one.
 */
#include "plotsim/pen_plotter.h"

#include "platform/l10n.h"
#include "plotsim/command_parser.h"

namespace {

long Clamp(long v, long hi) { return v < 0 ? 0 : v > hi ? hi : v; }

}  // namespace

int PenPlotter::RunLine(std::string_view line, std::string* fault) {
  int faults = 0;
  for (const Command& c : SplitLine(line)) {
    std::string why = Run(c.mnemonic, c.args);
    if (why.empty()) continue;
    if (faults++ == 0 && fault) *fault = "\"" + c.mnemonic + c.args + "\": " + Tr(why.c_str());
  }
  return faults;
}

std::string PenPlotter::Point(const std::string& args, Step* to) const {
  long v[2];
  int n = 0;
  if (!ParseNumbers(args, v, 2, &n) || n != 2) return N_("needs x and y");
  // An x of 9000 becomes 8400; the difference from v[0] then marks the fault, while *to holds the
  // edge point.
  to->x = Clamp(v[0], kReachX);
  to->y = Clamp(v[1], kReachY);
  if (to->x != v[0] || to->y != v[1]) return N_("outside the reach");
  return "";
}

std::string PenPlotter::Run(const std::string& mnemonic, const std::string& args) {
  bool bare = args.empty();
  if (mnemonic == "PS" || mnemonic == "SO" || mnemonic == "PK") {
    if (!bare) return N_("takes no arguments");
    at = Step();
    // SO returns to the origin but keeps the pen.
    if (mnemonic != "SO") pen = 0;
    if (mnemonic == "PK") plots++;
    return "";
  }
  if (mnemonic == "SP") {
    long v[1];
    int n = 0;
    if (!ParseNumbers(args, v, 1, &n) || n != 1 || v[0] < 0 || v[0] > kPens)
      return N_("needs a pen from 0 to 6");
    pen = static_cast<int>(v[0]);
    return "";
  }
  if (mnemonic == "MA" || mnemonic == "DA") {
    // Even a point outside the reach moves the pen: it stops at the edge.
    Step to;
    std::string why = Point(args, &to);
    // Point has not filled in the target here, so the position must stay as it was.
    if (why == N_("needs x and y")) return why;
    if (mnemonic == "DA") {
      strokes++;
      if (pen == 0) penless++;
      if (sink) sink->Stroke(pen, at, to);
    }
    // Only after the stroke, which starts from the old position.
    at = to;
    return why;
  }
  return N_("unknown command");
}
