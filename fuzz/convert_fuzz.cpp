// Arbitrary bytes as an HPGL file, saved as a .647 file the way the programs save
// it: DrawingHPGL, Plotter6470, FileStream6470 on a file. The last byte of the
// input also picks the sheet, where the drawing lands on it (centred, on the
// zone's corner, or fitted to the zone), and with its lowest bit the reading
// (set: the extended one, HP-GL/2 as -x reads it).
//
// Properties: the drawing ends, one element per byte at most; the file is a valid
// CM-6470 command stream (lines of at most 134 characters ending in ";" and CR LF,
// PS;SO; first and PK; last, every MA/DA point within 0..8400 by 0..5940); read
// back with Drawing6470 it saves again as a valid stream, and, on a sheet whose
// edges lie on whole steps, saving that once more changes nothing (files up to
// 256 KiB). Fitted as plotline fits it, holding what the measuring read, the
// drawing saves to the same bytes as read a second time.

#include "fuzz_support.h"
#include "hpgl/hpgl.h"
#include "plotting/drawings.h"
#include "plotting/placement.h"

constexpr std::size_t kRoundTripMax = 256 * 1024;
// A few bytes of HPGL can draw millions of strokes (the interpreter allows 64 MiB
// of records per instruction); the hpgl target takes those. Converting them here
// would cost seconds per input under the sanitizers and teach nothing new.
constexpr std::size_t kRecordsMax = 1000000;
constexpr Placement kPlacements[] = {Placement::Centre, Placement::Corner, Placement::Fit};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemFile plt, first, second, third, held;
  const unsigned char pick = size ? data[size - 1] : 0;
  const fuzz::Sheet& sheet = fuzz::PickSheet(pick);
  const Placement placement = kPlacements[pick / 8 % 3];
  set_hpgl_reading(pick & 1 ? HpglReading::Extended : HpglReading::Classic);
  if (fuzz::Records(data, size, kRecordsMax) > kRecordsMax) return -1;
  plt.Put(data, size);
  const double* v = sheet.v;
  const Paper paper(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  std::string saved;
  {
    DrawingHPGL drawing(plt.Path(), Coord(0, 0));
    Place(drawing, placement, paper);
    saved = fuzz::Save(drawing, sheet, first, size + 1);
  }
  fuzz::Check647(saved);
  if (placement == Placement::Fit) {
    DrawingHPGL drawing(plt.Path(), Coord(0, 0));
    // Every other input spills all but a few points to the temporary file.
    if (pick & 64) drawing.heldBlock = 64;
    Place(drawing, placement, paper, DrawingHPGL::kHeldBytes);
    FUZZ_CHECK(fuzz::Save(drawing, sheet, held, size + 1) == saved,
               "the drawing held while it was measured saves otherwise than read again");
  }
  // Reading back is the .647 target's work; here only for files of moderate size,
  // so that instructions that draw millions of strokes do not slow the search down.
  if (saved.size() > kRoundTripMax) return 0;
  fuzz::CheckResaves(saved, sheet, first, second, third);
  return 0;
}
