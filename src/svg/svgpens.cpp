#include "svg/svgpens.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "plotting/pen_colours.h"

namespace {

// Beyond any plotter's stock of pens: a larger number is taken for no pen number.
constexpr long kMaxPen = 255;

}  // namespace

unsigned NearestPen(int rgb) {
  const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
  unsigned best = 0;
  long bestDistance = -1;
  for (unsigned i = 0; i < sizeof kPenColours / sizeof kPenColours[0]; ++i) {
    const PenRgb& p = kPenColours[i];
    const long dr = r - p.r, dg = g - p.g, db = b - p.b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int PenOfLayer(const std::string& label) {
  const char* p = label.c_str();
  while (*p == ' ') ++p;
  if (strncasecmp(p, "pen", 3) == 0) {
    p += 3;
    while (*p == ' ') ++p;
  }
  if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
  char* end;
  const long n = std::strtol(p, &end, 10);
  if (n < 1 || n > kMaxPen) return -1;
  if (*end && !(*end == ' ' || *end == '-' || *end == ':' || *end == ',' || *end == '.'))
    return -1;
  return static_cast<int>(n - 1);
}

int ParseColour(const std::string& text, int otherwise) {
  const std::size_t n = text.size();
  if ((n != 4 && n != 7) || text[0] != '#') return otherwise;
  for (std::size_t i = 1; i < n; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return otherwise;
  const int v = static_cast<int>(std::strtol(text.c_str() + 1, nullptr, 16));
  if (n == 7) return v;
  const int r = (v >> 8) & 0xf, g = (v >> 4) & 0xf, b = v & 0xf;
  return (r * 17) << 16 | (g * 17) << 8 | b * 17;
}
