/*
 * Adds up what a plot costs by reading its command lines back: Send cuts a line into mnemonics and
 * numbers, and Command turns each group into counts and distances. Pen and position carry over
 * between lines, so lines must arrive in plotting order.
 */
#include "plotting/figurestream6470.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Steps are 1/20 mm: (0,0) to (30,40) is 50 steps, 2.5 mm. Subtracting as doubles keeps distant
// points from overflowing 32 bits.
double Mm(StepPoint a, StepPoint b) {
  const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy) / 20;
}

}  // namespace

// A line is "XXargs#args;YYargs;" with numbers split by blanks or commas; "#"
// repeats the mnemonic before it.
int FigureStream6470::Send(const char* line) {
  figures.bytes += std::strlen(line) + 2;
  char a = 0, b = 0;
  const char* p = line;
  while (*p) {
    if (*p == ';') {
      ++p;
      continue;
    }
    if (*p != '#') {
      a = p[0];
      b = p[1];
      if (!b) break;
      p += 2;
    } else {
      ++p;
    }
    long args[4];
    int n = 0;
    while (*p && *p != ';' && *p != '#') {
      char* end;
      long v = std::strtol(p, &end, 10);
      // No number here, so skip one character; otherwise the loop would never advance.
      if (end == p) {
        ++p;
        continue;
      }
      if (n < 4) args[n++] = v;
      p = end;
    }
    Command(a, b, args, n);
  }
  return 1;
}

void FigureStream6470::Command(char a, char b, const long* args, int n) {
  if (a == 'S' && b == 'P' && n >= 1) {
    pen = args[0];
    ++figures.selections;
    return;
  }
  // An ignored command leaves the position unchanged.
  if (n < 2 || (a != 'M' && a != 'D') || b != 'A') return;
  const StepPoint to{static_cast<int32_t>(args[0]), static_cast<int32_t>(args[1])};
  if (a == 'M') {
    ++figures.lifts;
    figures.penUpMm += Mm(at, to);
  } else {
    ++figures.draws;
    figures.penDownMm += Mm(at, to);
    if (onSegment) onSegment(pen, at, to);
  }
  at = to;
}
