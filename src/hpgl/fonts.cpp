// Font definitions (SD, AD) and their selection (SS, SA, and SO/SI in labels),
// mapped to the one stroke font at the height or pitch they ask for.
#include <cmath>

#include "hpgl/chardraw.h"
#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

namespace {

constexpr double kUnitsPerInch = 1016;
constexpr double kUnitsPerPoint = kUnitsPerInch / 72;
// The stroke font's cap height per point of font height: HP's default font,
// 11.5 points at 9 characters per inch, is the character size SI0.187,0.269 cm.
constexpr double kCapPerPoint = 0.269 * 400 / (11.5 * kUnitsPerPoint);
// A proportional font's average advance, in points per point of height.
constexpr double kProportionalAdvance = 0.55;
// Glyph body width per advance in the stroke font (the cell is 1.5 widths).
constexpr double kWidthPerAdvance = 1 / 1.5;

FontDef& active() { return h2.alternate_active ? h2.alternate : h2.standard; }

}  // namespace

void apply_font_size() {
  if (h2.size_by != LabelSize::Font) return;
  const FontDef& f = active();
  double height = f.points * kUnitsPerPoint * kCapPerPoint;
  double advance = f.proportional ? f.points * kUnitsPerPoint * kProportionalAdvance
                                  : kUnitsPerInch / f.pitch;
  tp->height = height;
  tp->width = advance * kWidthPerAdvance;
  adjust_text_par();
}

int define_font(bool alternate, std::FILE* hd) {
  FontDef f{0, 9, 11.5};
  double kind, value;
  while (read_double(&kind, hd) == 0 && read_double(&value, hd) == 0) {
    switch (to_int(kind)) {
      case 2:
        f.proportional = to_int(value) == 1;
        break;
      case 3:
        if (value > 0) f.pitch = value;
        break;
      case 4:
        if (value > 0) f.points = value;
        break;
    }
  }
  (alternate ? h2.alternate : h2.standard) = f;
  // A font's own size takes over from SI or SR again.
  if (alternate == h2.alternate_active) {
    h2.size_by = LabelSize::Font;
    apply_font_size();
  }
  return 0;
}

void select_font(bool alternate) {
  h2.alternate_active = alternate;
  apply_font_size();
}
