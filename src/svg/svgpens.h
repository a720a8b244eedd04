#pragma once
// Which pen draws an SVG element: by its Inkscape layer's label, or by its colour.

#include <string>

// The pen (counted from 0) of the pen table's colour nearest to 0xRRGGBB.
unsigned NearestPen(int rgb);
// The pen a layer's label names by beginning with its number ("2", "2 red",
// "Pen 2"), counted from 0; -1 when it names none.
int PenOfLayer(const std::string& label);
// "#rrggbb" or "#rgb" as 0xRRGGBB; `otherwise` for any other text.
int ParseColour(const std::string& text, int otherwise);
