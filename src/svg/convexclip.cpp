#include "svg/convexclip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double Cross(SvgPoint a, SvgPoint b) { return a.x * b.y - a.y * b.x; }
SvgPoint Minus(SvgPoint a, SvgPoint b) { return {a.x - b.x, a.y - b.y}; }

// How far p lies left of the edge from a to b, times the edge's length.
double Left(SvgPoint a, SvgPoint b, SvgPoint p) { return Cross(Minus(b, a), Minus(p, a)); }

// Below this area (mm²) a region is a line or a point: nothing is drawn in it.
constexpr double kNoArea = 1e-12;
// Corners nearer than this (mm) are one.
constexpr double kSame = 1e-9;

}  // namespace

ConvexClip::ConvexClip(std::vector<SvgPoint> c) {
  // Cutting leaves a corner twice where it lies on an edge it was cut by.
  for (const SvgPoint& p : c)
    if (corners.empty() || std::hypot(p.x - corners.back().x, p.y - corners.back().y) > kSame)
      corners.push_back(p);
  while (corners.size() > 1 &&
         std::hypot(corners[0].x - corners.back().x, corners[0].y - corners.back().y) <= kSame)
    corners.pop_back();
  double area = 0;
  for (std::size_t i = 0; i < corners.size(); ++i)
    area += Cross(corners[i], corners[(i + 1) % corners.size()]);
  if (!std::isfinite(area) || std::fabs(area) / 2 < kNoArea) {
    corners.clear();
    return;
  }
  if (area < 0) std::reverse(corners.begin(), corners.end());
  empty = false;
}

ConvexClip ConvexClip::Within(const ConvexClip& outer) const {
  if (empty || outer.empty) return ConvexClip({});
  // Sutherland and Hodgman: this polygon cut by each edge of the outer one in turn.
  std::vector<SvgPoint> kept = corners;
  const std::vector<SvgPoint>& o = outer.corners;
  for (std::size_t e = 0; e < o.size() && !kept.empty(); ++e) {
    const SvgPoint a = o[e], b = o[(e + 1) % o.size()];
    std::vector<SvgPoint> next;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const SvgPoint p = kept[i], q = kept[(i + 1) % kept.size()];
      const double lp = Left(a, b, p), lq = Left(a, b, q);
      if (lp >= 0) next.push_back(p);
      if ((lp > 0 && lq < 0) || (lp < 0 && lq > 0)) {
        const double t = lp / (lp - lq);
        next.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
      }
    }
    kept = std::move(next);
  }
  return ConvexClip(std::move(kept));
}

bool ConvexClip::Inside(SvgPoint p) const {
  if (empty) return false;
  for (std::size_t i = 0; i < corners.size(); ++i)
    if (Left(corners[i], corners[(i + 1) % corners.size()], p) < 0) return false;
  return true;
}

bool ConvexClip::Clip(SvgPoint a, SvgPoint b, double& t0, double& t1) const {
  if (empty) return false;
  // Cyrus and Beck: each edge keeps the parameters on its inner side.
  t0 = 0;
  t1 = 1;
  const SvgPoint d = Minus(b, a);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const SvgPoint v = corners[i], w = corners[(i + 1) % corners.size()];
    const SvgPoint e = Minus(w, v);
    const double at = Cross(e, Minus(a, v));  // a's side, >= 0 inside
    const double along = Cross(e, d);
    if (along == 0) {
      if (at < 0) return false;
      continue;
    }
    const double t = -at / along;
    if (along > 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}
