#pragma once
// Reads an SVG document into the polylines it draws (svgcontent.h).

#include <cstddef>
#include <functional>

#include "svg/svgcontent.h"

// Curves are flattened to chords within this distance of the curve, in mm on the page.
constexpr double kSvgTolerance = 0.01;

// Elements read, use references expanded: beyond any drawing, short of a
// reference chain that multiplies them without end.
constexpr long kSvgMaxElements = 1L << 22;

// Asked now and then while a document is read, with the share of the reading
// done so far (0 to 1): false gives the reading up, and the document fails.
using SvgGoOn = std::function<bool(double share)>;

// Reads `size` bytes of XML (already inflated) into `out`. Nothing outside the
// bytes is ever read: no DTD, no external entity, no file or URL a reference names.
// More than `maxElements` elements fail the document.
void ReadSvg(const char* bytes, std::size_t size, SvgContent& out,
             long maxElements = kSvgMaxElements, const SvgGoOn& goOn = {});
