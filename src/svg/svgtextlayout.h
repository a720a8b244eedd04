#pragma once
// Where each character of an SVG text goes: the text's characters in the
// document's order, with the position lists of the text, tspan and textPath
// elements around them, laid out as SVG places them (per-character x, y, dx,
// dy and rotate, text chunks with their anchors, characters along a path).
// Pure: no XML, no font; lengths in the text's user units, y down.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "svg/svgcontent.h"

// UTF-8 as Unicode characters; a byte that begins no valid sequence (a stray
// continuation, an overlong form, a surrogate, beyond U+10FFFF, a sequence cut
// short) becomes one U+FFFD.
std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);

// The lists an element gives its characters, one value each from its first on.
struct SvgTextLists {
  std::vector<double> x, y, dx, dy;
  std::vector<double> rotate;  // degrees; the last value holds on to the element's end
};

enum class SvgAnchor { Start, Middle, End };

// One character placed: its cell's origin on the baseline and the turn of its
// baseline from the x axis (degrees, towards y, as SVG turns).
struct SvgPlacedChar {
  char32_t code;
  int style;  // as the caller gave it with the character
  double x, y;
  double angle;
};

class SvgTextLayout {
 public:
  // Far beyond any drawing's text; a text of more would hold the memory of
  // tens of bytes a character.
  static constexpr std::size_t kMaxChars = std::size_t{1} << 20;

  // A text or tspan begins: its lists apply from the next character on.
  void Open(SvgTextLists lists);
  // A textPath begins: its characters go along `path` (polylines, each at least
  // two points) from `startOffset` on, a length or, with `percent`, a percentage
  // of the path's length. A length is in the units of the path's `authorLength`
  // (its pathLength) where it has one (not 0).
  void OpenPath(SvgTextLists lists, std::vector<std::vector<SvgPoint>> path, double startOffset,
                bool percent, double authorLength = 0);
  // The element opened last ends.
  void Close();
  // Characters of a text node, white space collapsed as by default, or with
  // `preserve` (xml:space) every space kept; each takes `advance` along its
  // baseline, a blank `wordSpacing` more, the chunk it begins is anchored by
  // `anchor`. False, and nothing more taken, once the text holds kMaxChars.
  bool Add(std::string_view utf8, double advance, SvgAnchor anchor, int style,
           bool preserve = false, double wordSpacing = 0);
  // Where each character went, in order; characters a path does not reach are
  // left out, blanks are in.
  std::vector<SvgPlacedChar> Finish();

 private:
  struct Open_ {
    SvgTextLists lists;
    std::size_t first;  // the index of its first character
    int path;           // the path its characters go along, in `paths`, or -1
    std::size_t scope;  // the outermost open element whose lists apply
  };
  struct Char {
    char32_t code;
    int style;
    double advance;
    SvgAnchor anchor;
    int path;
    bool preserved;
    bool hasX, hasY;
    double x, y, dx, dy, rotate;
  };
  struct Path {
    std::vector<std::vector<SvgPoint>> pieces;
    double start;  // the start offset as a length
    double length;
  };
  void Place(std::vector<SvgPlacedChar>& placed, std::size_t from, std::size_t to);
  void PlaceOnPath(std::vector<SvgPlacedChar>& placed, std::size_t from, std::size_t to);

  std::vector<Open_> open;
  std::vector<Char> chars;
  std::vector<Path> paths;
  bool afterSpace = true;  // a space here would be dropped
  double x = 0, y = 0;     // the current text position
};
