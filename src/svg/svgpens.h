#pragma once
// Which pen draws an SVG element: by its Inkscape layer's label, or by its colour.

#include <string>
#include <vector>

struct SvgContent;

// The pen (counted from 0) of the pen table's colour nearest to 0xRRGGBB.
unsigned NearestPen(int rgb);
// The pen a layer's label names by beginning with its number ("2", "2 red",
// "Pen 2"), counted from 0; -1 when it names none.
int PenOfLayer(const std::string& label);
// "#rrggbb" or "#rgb" as 0xRRGGBB; `otherwise` for any other text.
int ParseColour(const std::string& text, int otherwise);

// Pens given by hand (plotline -P): a colour or a layer's label to a pen, and
// the pens and layers to draw, all others left out.
struct SvgPenChoice {
  struct ByColour {
    int rgb;
    unsigned pen;  // counted from 0
    bool operator==(const ByColour&) const = default;
  };
  struct ByLayer {
    std::string label;
    unsigned pen;
    bool operator==(const ByLayer&) const = default;
  };
  std::vector<ByColour> colours;
  std::vector<ByLayer> layers;
  std::vector<unsigned> onlyPens;
  std::vector<std::string> onlyLayers;
  bool Empty() const {
    return colours.empty() && layers.empty() && onlyPens.empty() && onlyLayers.empty();
  }
  bool operator==(const SvgPenChoice&) const = default;
};

// "#ff0000=2,Outline=1,only=2,3,Outline": items parted by commas; "COLOUR=N"
// (#rgb or #rrggbb) and "LABEL=N" give pens (N from 1), "only=" begins the list
// of pens (numbers) and layers (labels) to draw, which runs to the end. False,
// with `choice` unchanged, for a text that says nothing or a pen out of range.
bool ParsePenChoice(const char* text, SvgPenChoice& choice);
// Gives the polylines the pens the choice says and drops those it leaves out.
void ApplyPenChoice(const SvgPenChoice& choice, SvgContent& content);
