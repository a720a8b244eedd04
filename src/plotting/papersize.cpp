/*
 * Turns user text into sheet sizes and margins, checks them against the plotter's reach, and
 * converts between PaperSize and Paper. Parsing judges only the form of the text, so a parsed size
 * still has to go through CheckPaper before MakePaper, which checks nothing itself.
 */
#include "plotting/papersize.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/l10n.h"
#include "plotting/plotters.h"

namespace {

// A number in the C locale's form, up to `end` (a separator or the text's end).
bool ReadMm(const char*& p, char end, double& value) {
  // Made once and kept: under a locale with a decimal comma, "297.5" would stop at the point and
  // be refused.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  char* after = nullptr;
  // strtod_l sets errno on a range error but never clears it, so an old value would refuse a good
  // number.
  errno = 0;
  const double v = strtod_l(p, &after, c);
  if (after == p || errno || *after != end || v != v) return false;
  value = v;
  // Steps past a separator to the next number, but stays on the terminating zero.
  p = after + (end ? 1 : 0);
  return true;
}

bool SameLetters(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

PaperFault CheckPaper(const PaperSize& s) {
  const DRectangle reach = Plotter6470::Reach();
  // Written as negations so that a NaN is refused too.
  if (!(s.width > 1)) return PaperFault::TooNarrow;
  if (s.width > reach.Size.x) return PaperFault::TooWide;
  if (!(s.height > 1)) return PaperFault::TooLow;
  if (s.height > reach.Size.y) return PaperFault::TooHigh;
  if (s.left < 0 || s.right < 0 || s.bottom < 0 || s.top < 0) return PaperFault::NegativeMargin;
  // Margins that exactly use up the sheet are refused too: 210 + 210 on a width of 420 leaves
  // nothing. A NaN margin passes the test for negatives and is caught here.
  if (!(s.left + s.right < s.width) || !(s.bottom + s.top < s.height))
    return PaperFault::NoWorkingZone;
  return PaperFault::None;
}

const char* PaperFaultText(PaperFault fault) {
  switch (fault) {
    case PaperFault::None:
      break;
    case PaperFault::TooNarrow:
      return N_("Ширина листа не может быть меньше 1 мм!");
    // The limits are written out in the texts, while CheckPaper takes them from
    // Plotter6470::Reach(); the two must agree.
    case PaperFault::TooWide:
      return N_("Ширина листа не может быть больше 420 мм!");
    case PaperFault::TooLow:
      return N_("Высота листа не может быть меньше 1 мм!");
    case PaperFault::TooHigh:
      return N_("Высота листа не может быть больше 297 мм!");
    case PaperFault::NegativeMargin:
      return N_("Отступы должны быть положительными!");
    case PaperFault::NoWorkingZone:
      return N_("Слишком большие отступы, не осталось рабочего поля!");
  }
  return "";
}

Paper MakePaper(const PaperSize& s) {
  // Paper takes bottom before top, the reverse of PaperSize.
  return Paper(0, 0, s.width, s.height, s.left, s.right, s.bottom, s.top);
}

PaperSize SizeOf(const Paper& p) {
  return {p.Size.x, p.Size.y, p.MLeft, p.MRight, p.MTop, p.MBottom};
}

bool ParsePaperName(const char* text, PaperSize& size) {
  struct Named {
    const char* name;
    double width, height;
  };
  static const Named kNamed[] = {{"A3", 420, 297}, {"A4", 210, 297}, {"A4H", 297, 210}};
  for (const Named& n : kNamed) {
    if (SameLetters(text, n.name)) {
      size.width = n.width;
      size.height = n.height;
      return true;
    }
  }
  const char* x = std::strpbrk(text, "xX");
  if (!x || x == text) return false;
  const char* p = text;
  double w, h;
  // For "200x150" the first call stops at the x and leaves p on "150", which must then run to the
  // end of the text.
  if (!ReadMm(p, *x, w) || !ReadMm(p, '\0', h)) return false;
  size.width = w;
  size.height = h;
  return true;
}

bool ParseMargins(const char* text, PaperSize& size) {
  double m[4];
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    // "1,2,3" fails at the third number, which needs a comma after it, and "1,2,3,4,5" at the
    // fourth, which must end the text.
    if (!ReadMm(p, i < 3 ? ',' : '\0', m[i])) return false;
  }
  size.left = m[0];
  size.right = m[1];
  size.top = m[2];
  size.bottom = m[3];
  return true;
}
