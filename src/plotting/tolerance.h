#pragma once

// How far -O may move the strokes it simplifies, in millimetres on the sheet: 0
// keeps the ink as it is.
constexpr double kMaxToleranceMm = 10;

// Reads a tolerance in millimetres, "0.025" or "1" (a decimal point whatever the
// locale), from 0 to kMaxToleranceMm; false on anything else, *mm left as it was.
bool ParseTolerance(const char* text, double* mm);
