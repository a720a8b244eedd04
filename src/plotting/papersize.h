#pragma once
// The sheet as the user gives it, in millimetres, and the Paper made of it: in
// plotdesk's "Размер бумаги" and by plotline's -p and -m alike.

#include "plotting/geometry.h"

struct PaperSize {
  double width = 420, height = 297;  // A3 lying
  double left = 1, right = 1, top = 1, bottom = 1;

  bool operator==(const PaperSize&) const = default;
};

// What is wrong with a sheet, in the order the checks are made.
enum class PaperFault {
  None,
  TooNarrow,       // width 1 mm or less
  TooWide,         // wider than the plotter reaches (420 mm)
  TooLow,          // height 1 mm or less
  TooHigh,         // higher than the plotter reaches (297 mm)
  NegativeMargin,  // a margin below 0
  NoWorkingZone,   // the margins leave nothing of the sheet
};

PaperFault CheckPaper(const PaperSize& size);
// The dialog's message for a fault ("" for None), classic: Tr translates it.
const char* PaperFaultText(PaperFault fault);

// The sheet from (0, 0) with its margins.
Paper MakePaper(const PaperSize& size);
// The sheet both drivers start from: A3 lying, 1 mm margins.
inline Paper DefaultPaper() { return MakePaper(PaperSize{}); }
// The size and margins of a paper.
PaperSize SizeOf(const Paper& paper);

// "A3" (420 x 297), "A4" (210 x 297), "A4H" (297 x 210), any case, or "WWxHH" in
// millimetres ("200x150", "297.5X210"); false, size unchanged, for any other text.
bool ParsePaperName(const char* text, PaperSize& size);
// "left,right,top,bottom" in millimetres; false, size unchanged, unless there are
// exactly four numbers.
bool ParseMargins(const char* text, PaperSize& size);
