// Arbitrary bytes as an SVG document, read with DrawingSVG, placed on a sheet the
// last byte picks (centre, corner or fit by the byte before), and saved through
// Plotter6470 and FileStream6470.
//
// Properties: reading ends, within the reader's bounds of points; every point it
// keeps is a finite number within 10 km of the page; a document that fails keeps
// no point and names its reason; what is saved is a valid CM-6470 command stream
// within the plotter's reach, and reading that back and saving it again keeps it so.
#include <cmath>

#include "fuzz_support.h"
#include "plotting/drawingsvg.h"
#include "svg/svgreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemFile first, second, third;
  const fuzz::Sheet& sheet = fuzz::PickSheet(size ? data[size - 1] : 0);
  const Placement mode = static_cast<Placement>((size > 1 ? data[size - 2] : 0) % 3);
  SvgContent content;
  ReadSvg(reinterpret_cast<const char*>(data), size, content);
  FUZZ_CHECK(content.points.size() <= SvgContent::kMaxPoints, "%zu points", content.points.size());
  if (content.Failed()) {
    FUZZ_CHECK(content.points.empty() && content.lines.empty(), "a failed document kept points");
    FUZZ_CHECK(*content.failure.text || !content.failure.detail.empty(), "a failure without a reason");
  }
  for (const SvgPoint& p : content.points)
    FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 1e7 && std::fabs(p.y) <= 1e7,
               "point %g, %g", p.x, p.y);
  for (std::size_t i = 0; i < content.lines.size(); ++i)
    FUZZ_CHECK(content.End(i) > content.lines[i].first, "an empty polyline");
  const std::size_t lines = content.lines.size();
  std::string saved;
  {
    DrawingSVG drawing(std::move(content));
    const double* v = sheet.v;
    drawing.Place(mode, Paper(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
    saved = fuzz::Save(drawing, sheet, first, lines + 2);
  }
  fuzz::Check647(saved);
  fuzz::CheckResaves(saved, sheet, first, second, third);
  return 0;
}
