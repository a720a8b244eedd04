/*
 * Turns an SVG document into polylines held in memory and replays them on a plotter, one per step.
 * The constructors load and measure the content; then operator>> draws the polyline at the current
 * index, ++ moves on, and Rewind starts over without reading again. Choosing pens resets both the
 * index and the layout, so Place has to follow UsePens. Page coordinates become sheet coordinates
 * only while drawing, so new paper leaves the content untouched.
 */
#include "plotting/drawingsvg.h"

#include "plotting/plotters.h"
#include "svg/svgfile.h"
#include "svg/svgreader.h"

SvgContent LoadSvg(std::FILE* file, int& readError, const SvgGoOn& goOn) {
  SvgContent content;
  SvgText text = ReadSvgText(file);
  readError = text.readError;
  // A failed read is reported through readError alone; Fail is kept for a document that was read
  // but is unusable.
  if (readError) return content;
  if (text.failure) {
    content.Fail(text.failure);
    return content;
  }
  ReadSvg(text.bytes.data(), text.bytes.size(), content, kSvgMaxElements, goOn);
  return content;
}

DrawingSVG::DrawingSVG(const char* name) : Drawing(name) {
  if (file) content = LoadSvg(file, readError);
  Measure();
}

DrawingSVG::DrawingSVG(std::FILE* opened, SvgGoOn goOn) : Drawing(opened), goOn(std::move(goOn)) {
  // The parameter has been moved from and hides the member, hence this->goOn.
  if (file) content = LoadSvg(file, readError, this->goOn);
  Measure();
}

DrawingSVG::DrawingSVG(SvgContent read) : content(std::move(read)) { Measure(); }

void DrawingSVG::Measure() {
  if (content.pageKnown || content.lines.empty()) return;
  // No size and no viewBox: the page is what is drawn, from the origin.
  for (const SvgPoint& p : content.points) {
    if (p.x > content.width) content.width = p.x;
    if (p.y > content.height) content.height = p.y;
  }
}

int DrawingSVG::Rewind() {
  current = 0;
  return content.lines.empty() ? 0 : 1;
}

int DrawingSVG::operator++() {
  if (current < content.lines.size()) ++current;
  return current < content.lines.size() ? 1 : 0;
}

DrawingSVG& DrawingSVG::operator>>(Plotter& p) {
  if (current >= content.lines.size()) return *this;
  const SvgLine& line = content.lines[current];
  // The test for 0 comes first because it guards the index below it.
  if (current == 0 || content.lines[current - 1].pen != line.pen) p.SelectPen(line.pen);
  const std::size_t end = content.End(current);
  p.MoveTo(OnSheet(content.points[line.first]));
  for (std::size_t i = line.first + 1; i < end; ++i) p.LineTo(OnSheet(content.points[i]));
  return *this;
}

DrawingSVG& DrawingSVG::operator<<(const Paper& paper) {
  if (!placed) return *this;
  centre = paper.Centre();
  layout.Take(paper);
  return *this;
}

void DrawingSVG::UsePens(const SvgPenChoice& choice) {
  if (choice == pens) return;
  // The content already carries the earlier choice, so it is restored before another is applied.
  if (!pens.Empty()) {
    // What the last choice left out is gone, and its pens are given.
    if (file) {
      content = LoadSvg(file, readError, goOn);
    } else {
      content = asRead;
    }
    Measure();
    // Given up: the next choice reads it again.
    if (content.Failed()) return;
  } else if (!file) {
    asRead = content;
  }
  ApplyPenChoice(choice, content);
  pens = choice;
  current = 0;
  // What is drawn now has another extent.
  layout = Layout();
}

void DrawingSVG::Place(Placement m, const Paper& paper) {
  placed = true;
  mode = m;
  layout.Use(mode);
  // The extent is measured once and kept for later papers until UsePens clears it.
  if (mode == Placement::Fit && !layout.HasExtent()) {
    Extent drawn;
    for (const SvgPoint& p : content.points)
      drawn.Add(Coord(p.x * DrawingHPGL::kUnitsPerMm, (content.height - p.y) * DrawingHPGL::kUnitsPerMm));
    layout.Measured(drawn);
  }
  *this << paper;
}

Coord DrawingSVG::OnSheet(const SvgPoint& p) const {
  const double up = content.height - p.y;
  if (!placed) return Coord(p.x, up);
  // A 100 x 50 page centred at (148.5, 105) takes point (10, 10) to (108.5, 120).
  if (mode == Placement::Centre)
    return Coord(centre.x + p.x - content.width / 2, centre.y + up - content.height / 2);
  return Coord(layout.X(p.x * DrawingHPGL::kUnitsPerMm), layout.Y(up * DrawingHPGL::kUnitsPerMm));
}
