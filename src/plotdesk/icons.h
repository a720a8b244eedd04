#pragma once
// The program's pictures, drawn as SVG in the resources and named by their number.

#include <QIcon>
#include <QPixmap>

namespace Icons {
QIcon Icon(const char* number);
// A picture of size x size logical pixels for a screen of the given pixel ratio.
QPixmap Pixmap(const char* number, int size, qreal ratio);
}  // namespace Icons
