#pragma once
// Which kind of drawing a file holds, told from its name and its first bytes,
// and the drawing that reads it. Every program chooses by this one rule.
//
// A kind is added by one row in DrawingKindOf's table (drawingkind.cpp) and one
// case in OpenDrawingAs.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

#include "plotting/drawings.h"
#include "plotting/drawingsvg.h"

enum class DrawingKind {
  HPGL,     // HPGL, classic or HP-GL/2 with its PCL wrapper
  Cm6470,   // CM-6470 commands, as a .647 file holds them
  SVG,      // an SVG document, gzip-compressed (.svgz) or not
  Unknown,  // neither: an empty file, or binary data; read as HPGL
};

// How much of a file's start DrawingKindOf looks at.
constexpr std::size_t kKindHead = 512;

// A name whose extension (the text after its last ".") is "647" holds CM-6470
// commands; of any other name, an XML document whose root element is svg, or a
// gzip stream, is SVG (svg/svgfile.h), a file that is empty or holds binary data
// is Unknown, one that begins as every .647 file does ("PS;SO;") holds CM-6470
// commands, and anything else is HPGL.
DrawingKind DrawingKindOf(std::string_view name, std::string_view head);
// The same for an open file: reads its first kKindHead bytes and seeks back to
// its start (a file that cannot seek, a pipe, is taken as it is named).
DrawingKind DrawingKindOf(std::string_view name, std::FILE* file);

// The extension rule alone.
bool Is6470Name(std::string_view name);

// What the kind is called in a message ("HPGL", "CM-6470 (.647)").
const char* DrawingKindName(DrawingKind kind);

// The drawing of `kind` made as Wrap<D>(source, extra..., D's own arguments),
// so that a caller can make a drawing of its own on each kind. The source is a
// file name or a file the drawing takes over (as D's constructors take them);
// an HPGL drawing puts its (0, 0) on `center`.
template <template <class> class Wrap, class Source, class... Extra>
std::unique_ptr<Drawing> OpenDrawingAs(DrawingKind kind, Source source, const Coord& center,
                                       Extra&&... extra) {
  switch (kind) {
    case DrawingKind::Cm6470:
      return std::make_unique<Wrap<Drawing6470>>(source, std::forward<Extra>(extra)...);
    case DrawingKind::SVG:
      return std::make_unique<Wrap<DrawingSVG>>(source, std::forward<Extra>(extra)...);
    case DrawingKind::HPGL:
    case DrawingKind::Unknown:
      break;
  }
  return std::make_unique<Wrap<DrawingHPGL>>(source, std::forward<Extra>(extra)..., center);
}

template <class D>
using PlainDrawing = D;

// The drawing of `kind` on the file `name` (a file that cannot be opened gives
// an empty drawing, with Error() set, as Drawing's own constructor does).
std::unique_ptr<Drawing> OpenDrawing(DrawingKind kind, const char* name, const Coord& center);
