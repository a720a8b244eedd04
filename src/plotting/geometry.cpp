#include "plotting/geometry.h"

// Cuts the right and top edges back into r. An edge of r that lies inside this
// rectangle on the left or bottom shifts the rectangle first (no caller needs
// that case; shifting keeps the size, the following cut keeps it inside r).
void DRectangle::Trim(const DRectangle& r) {
  if (r.Left() > Origin.x) Origin.x = r.Left();
  if (r.Bottom() > Origin.y) Origin.y = r.Bottom();
  if (Right() > r.Right()) Size.x = r.Right() - Left();
  if (Top() > r.Top()) Size.y = r.Top() - Bottom();
}
