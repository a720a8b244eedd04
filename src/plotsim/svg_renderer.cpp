#include "plotsim/svg_renderer.h"

#include <errno.h>

#include <array>
#include <cstdio>

#include "plotting/pen_colours.h"

namespace {

// Long polylines are split so that viewers and diff tools get lines of sane length.
constexpr int kMaxPoints = 256;

// No pen held ("SP0", or none yet).
constexpr const char* kNoPenColour = "#a0a0a0";

// Where no pen is held the plotter moved without drawing: a faint dashed trace.
constexpr const char* kPenless = " stroke-width=\"2\" stroke-dasharray=\"20 20\"";

}  // namespace

// Pen n ("SPn") in plotdesk's colour for it, from the one pen table.
const char* SvgRenderer::PenColour(int pen) {
  static const auto colours = [] {
    std::array<std::array<char, 8>, kPens + 1> text{};
    std::snprintf(text[0].data(), text[0].size(), "%s", kNoPenColour);
    for (int n = 1; n <= kPens; ++n) {
      const PenRgb c = ::PenColour(static_cast<unsigned>(n - 1));
      std::snprintf(text[n].data(), text[n].size(), "#%02x%02x%02x", c.r, c.g, c.b);
    }
    return text;
  }();
  return colours[pen >= 0 && pen <= kPens ? pen : 0].data();
}

SvgRenderer::~SvgRenderer() { Finish(); }

int SvgRenderer::Open(const std::string& path) {
  Finish();
  file = std::fopen(path.c_str(), "w");
  if (!file) return errno;
  // Steps of 1/20 mm as user units; the group turns y upwards as on the plotter.
  // Presentation attributes rather than a style sheet, which simple renderers skip.
  std::fprintf(file,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"420mm\" height=\"297mm\" "
               "viewBox=\"0 0 %ld %ld\">\n"
               "<title>CM-6470 plot</title>\n"
               "<rect x=\"0\" y=\"0\" width=\"%ld\" height=\"%ld\" fill=\"#ffffff\" "
               "stroke=\"#d0d0d0\" stroke-width=\"4\"/>\n"
               "<g transform=\"matrix(1 0 0 -1 0 %ld)\" fill=\"none\" stroke-width=\"6\" "
               "stroke-linecap=\"round\" stroke-linejoin=\"round\">\n",
               kReachX, kReachY, kReachX, kReachY, kReachY);
  pen = -1;
  return 0;
}

void SvgRenderer::Stroke(int strokePen, Step from, Step to) {
  if (!file) return;
  if (pen != strokePen || !(from == last) || points >= kMaxPoints) {
    EndPolyline();
    std::fprintf(file, "<polyline class=\"p%d\" stroke=\"%s\"%s points=\"%ld,%ld", strokePen,
                 PenColour(strokePen), strokePen == 0 ? kPenless : "", from.x, from.y);
    pen = strokePen;
    points = 1;
  }
  std::fprintf(file, " %ld,%ld", to.x, to.y);
  points++;
  last = to;
}

void SvgRenderer::EndPolyline() {
  if (pen >= 0) std::fputs("\"/>\n", file);
  pen = -1;
}

int SvgRenderer::Finish() {
  if (!file) return 0;
  EndPolyline();
  std::fputs("</g>\n</svg>\n", file);
  int err = std::ferror(file) ? EIO : 0;
  if (std::fclose(file) != 0 && !err) err = errno;
  file = nullptr;
  return err;
}
