// The stroke font beyond ASCII: Cyrillic letters, the Latin-1 letters and the
// common signs, drawn on charset0's grid in its style. Only SVG text reaches
// them; a label's bytes still go through charset0 alone.
#pragma once

#include <optional>

// A glyph as two strings of charset0's stroke bytes drawn one after the other
// in the same cell: the letter's body, then the accent over or under it (often
// empty). A letter that shares its shape with a Latin one shares its strokes.
struct StrokeGlyph {
  const char* body;
  const char* accent;
};

// The glyph of Unicode character `c`, charset0's own for codes below 128;
// nothing when the font has none. A blank's glyph draws nothing.
std::optional<StrokeGlyph> stroke_glyph(char32_t c);
