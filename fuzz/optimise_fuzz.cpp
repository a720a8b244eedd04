// Arbitrary bytes as an HPGL file, saved as .647 twice, as plotline -o saves it
// and as plotline -O -o does (OptimisedDrawing6470). The last byte of the input
// picks the sheet, where the drawing lands, the tolerance of the simplification
// (none, half a step or a millimetre), and now and then a small limit on the
// points held.
//
// Properties: the reordered file is a valid CM-6470 command stream; without a
// tolerance it draws the same ink with each pen (the same set of points the pen
// passes over) as the file in the file's order, with one every point of either
// lies within the tolerance of the other's ink; it selects each pen at most once
// and has no more draws; when the file's order selects each pen once, it travels
// no further with the pen up; past the limit the drawing is not held.
#include <cstring>
#include <set>

#include "fuzz_support.h"
#include "plotting/drawings.h"
#include "plotting/optimiseddrawing6470.h"
#include "plotting/placement.h"
#include "plotting/segment_stream_testing.h"

namespace {

// Large drawings are the convert target's; reordering them under the sanitizers
// would cost seconds per input.
constexpr std::size_t kRecordsMax = 20000;
constexpr Placement kPlacements[] = {Placement::Centre, Placement::Corner, Placement::Fit};
constexpr double kTolerancesMm[] = {0, 0, 0.025, 1};

// A .647 file read back line by line.
void Read(const std::string& file, SegmentStream6470& into) {
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    into.Send(file.substr(at, end - at).c_str());
    at = end + 2;
  }
}

// True when no pen is selected twice. One "SP" command may select several pens
// in turn ("SP4#2#1;"), each of them a selection.
bool OncePerPen(const std::string& file) {
  std::set<long> pens;
  for (std::size_t at = file.find("SP"); at != std::string::npos; at = file.find("SP", at + 2)) {
    const char* p = file.c_str() + at + 1;
    do {
      char* end;
      if (!pens.insert(std::strtol(p + 1, &end, 10)).second) return false;
      p = end;
    } while (*p == '#');
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemFile plt, first, second;
  const unsigned char pick = size ? data[size - 1] : 0;
  const fuzz::Sheet& sheet = fuzz::PickSheet(pick);
  const Placement placement = kPlacements[pick / 8 % 3];
  const std::size_t limit = pick % 7 == 0 ? 64 : StrokeStore::kMaxPoints;
  const double tolerance = kTolerancesMm[pick / 24 % 4];
  const std::size_t records = fuzz::Records(data, size, kRecordsMax);
  if (records > kRecordsMax) return -1;
  plt.Put(data, size);
  const double* v = sheet.v;
  const Paper paper(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  std::string plain, reordered;
  {
    DrawingHPGL drawing(plt.Path(), Coord(0, 0));
    Place(drawing, placement, paper);
    plain = fuzz::Save(drawing, sheet, first, size + 1);
    drawing.Rewind();
    OptimisedDrawing6470 optimised(drawing, paper, Coord(0, 0), limit, tolerance);
    if (!optimised.Held()) {
      FUZZ_CHECK(limit < StrokeStore::kMaxPoints && records > limit / 2,
                 "%zu records not held", records);
      return 0;
    }
    // One element per stroke: no more than the records that draw.
    reordered = fuzz::Save(optimised, sheet, second, records + 2);
  }
  fuzz::Check647(reordered);
  SegmentStream6470 a, b;
  Read(plain, a);
  Read(reordered, b);
  if (tolerance == 0) {
    const std::string why = SameInk(b.ink, a.ink);
    FUZZ_CHECK(why.empty(), "the reordered file draws other ink: %s", why.c_str());
  } else {
    // In steps.
    const std::string why = InkWithin(b.ink, a.ink, tolerance * 20);
    FUZZ_CHECK(why.empty(), "the simplified file strays: %s", why.c_str());
  }
  FUZZ_CHECK(OncePerPen(reordered), "a pen selected twice");
  FUZZ_CHECK(!OncePerPen(plain) || b.penUp <= a.penUp * (1 + 1e-12) + 1e-6,
             "pen-up travel %.3f, was %.3f", b.penUp, a.penUp);
  FUZZ_CHECK(b.draws <= a.draws, "%zu draws, were %zu", b.draws, a.draws);
  return 0;
}
