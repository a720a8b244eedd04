#pragma once
// The colour of each pen, one table for every picture of a drawing: plotdesk's
// window and the emulator's SVG render show a pen in the same colour.

#include <cstdint>

struct PenRgb {
  std::uint8_t r, g, b;
};

// By the pen's index as a Plotter takes it (counted from 0; the CM-6470's "SPn"
// is index n - 1). Indices past the table are black.
constexpr PenRgb kPenColours[] = {
    {0, 0, 0},       // 0 black
    {255, 0, 0},     // 1 red
    {0, 255, 0},     // 2 green
    {0, 0, 255},     // 3 blue
    {200, 10, 255},  // 4 violet
    {10, 150, 255},  // 5 light blue
};

constexpr PenRgb PenColour(unsigned index) {
  return index < sizeof kPenColours / sizeof kPenColours[0] ? kPenColours[index]
                                                            : PenRgb{0, 0, 0};
}
