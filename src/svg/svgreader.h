#pragma once
// Reads an SVG document into the polylines it draws (svgcontent.h).

#include <cstddef>

#include "svg/svgcontent.h"

// Curves are flattened to chords within this distance of the curve, in mm on the page.
constexpr double kSvgTolerance = 0.01;

// Elements read, use references expanded: beyond any drawing, short of a
// reference chain that multiplies them without end.
constexpr long kSvgMaxElements = 1L << 22;

// Reads `size` bytes of XML (already inflated) into `out`. Nothing outside the
// bytes is ever read: no DTD, no external entity, no file or URL a reference names.
// More than `maxElements` elements fail the document.
void ReadSvg(const char* bytes, std::size_t size, SvgContent& out,
             long maxElements = kSvgMaxElements);
