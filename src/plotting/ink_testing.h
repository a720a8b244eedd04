#pragma once
// For tests: the ink of a drawing, per pen the set of points the pen passes over,
// made of segments and dots in whole units. Two drawings have the same ink when
// the sets are equal (a long segment may stand for two collinear ones, a dot on a
// segment adds nothing), and lie within a tolerance of each other when every point
// of one lies that close to a point of the other with the same pen, both ways.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

class Ink {
 public:
  using Point = std::pair<long long, long long>;

  // A draw from a to b with the pen; a == b: a dot.
  void Draw(long pen, Point a, Point b) {
    if (b < a) std::swap(a, b);
    pens[pen].push_back({a, b});
    tidy = false;
  }
  template <class Segments>
  void DrawAll(long pen, const Segments& segments) {
    for (const auto& [a, b] : segments) Draw(pen, {a.first, a.second}, {b.first, b.second});
  }

  // Empty when a and b have the same ink with every pen, else where they differ.
  friend std::string SameInk(Ink a, Ink b) {
    a.Tidy();
    b.Tidy();
    for (long pen : Pens(a, b)) {
      const std::vector<Piece>& x = a.pens[pen];
      const std::vector<Piece>& y = b.pens[pen];
      if (x == y) continue;
      std::size_t i = 0;
      while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
      return "pen " + std::to_string(pen) + ": " + Describe(x, i) + " against " + Describe(y, i);
    }
    return "";
  }

  // Empty when each drawing's ink lies within tolerance of the other's with the
  // same pen, else a piece that does not.
  friend std::string InkWithin(Ink a, Ink b, double tolerance) {
    a.Tidy();
    b.Tidy();
    for (long pen : Pens(a, b)) {
      std::string why = Covered(a.pens[pen], b.pens[pen], tolerance);
      if (why.empty()) why = Covered(b.pens[pen], a.pens[pen], tolerance);
      if (!why.empty()) return "pen " + std::to_string(pen) + ": " + why;
    }
    return "";
  }

  std::size_t Pieces() {
    Tidy();
    std::size_t n = 0;
    for (const auto& [pen, pieces] : pens) n += pieces.size();
    return n;
  }

 private:
  struct Piece {
    Point a, b;  // a <= b
    bool operator==(const Piece&) const = default;
  };
  using Wide = __int128;
  // The line a piece lies on: its direction made primitive and pointing one way,
  // and its offset; a dot has none.
  struct Line {
    long long dx, dy;
    Wide offset;
    auto operator<=>(const Line&) const = default;
  };

  static Line LineOf(const Piece& p) {
    long long dx = p.b.first - p.a.first, dy = p.b.second - p.a.second;
    const long long g = std::gcd(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    dx /= g, dy /= g;
    return {dx, dy, Wide{dx} * p.a.second - Wide{dy} * p.a.first};
  }
  static Wide Along(const Line& l, Point q) { return Wide{l.dx} * q.first + Wide{l.dy} * q.second; }

  static std::vector<long> Pens(const Ink& a, const Ink& b) {
    std::vector<long> all;
    for (const Ink* ink : {&a, &b})
      for (const auto& [pen, pieces] : ink->pens)
        if (!pieces.empty()) all.push_back(pen);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }

  static std::string Describe(const std::vector<Piece>& pieces, std::size_t i) {
    if (i >= pieces.size()) return "nothing more";
    const Piece& p = pieces[i];
    auto point = [](Point q) { return std::to_string(q.first) + "," + std::to_string(q.second); };
    return p.a == p.b ? "dot " + point(p.a) : point(p.a) + "-" + point(p.b);
  }

  // Each pen's pieces in one form: collinear segments that touch or overlap merged,
  // dots on a segment dropped, all sorted.
  void Tidy() {
    if (tidy) return;
    tidy = true;
    for (auto& [pen, pieces] : pens) {
      std::vector<Piece> dots, segments;
      for (const Piece& p : pieces) (p.a == p.b ? dots : segments).push_back(p);
      std::vector<std::pair<Line, Piece>> lined;
      for (const Piece& p : segments) lined.push_back({LineOf(p), p});
      std::sort(lined.begin(), lined.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first
                                  : Along(x.first, x.second.a) < Along(y.first, y.second.a);
      });
      segments.clear();
      for (std::size_t i = 0; i < lined.size();) {
        const Line l = lined[i].first;
        Piece run = lined[i].second;
        for (++i; i < lined.size() && lined[i].first == l &&
                  Along(l, lined[i].second.a) <= Along(l, run.b);
             ++i)
          if (Along(l, lined[i].second.b) > Along(l, run.b)) run.b = lined[i].second.b;
        segments.push_back(run);
      }
      std::sort(dots.begin(), dots.end(), [](const Piece& x, const Piece& y) { return x.a < y.a; });
      dots.erase(std::unique(dots.begin(), dots.end()), dots.end());
      const Grid grid(segments, 0);
      pieces = segments;
      for (const Piece& d : dots)
        if (!grid.Touches(segments, d.a)) pieces.push_back(d);
      std::sort(pieces.begin(), pieces.end(), [](const Piece& x, const Piece& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
      });
    }
  }

  // The pieces by the cells of a square grid they pass near: every piece within
  // `reach` of a point is listed in the point's cell. The cells are about a
  // quarter of a piece long on average, so that long pieces take few of them.
  class Grid {
   public:
    Grid(const std::vector<Piece>& pieces, double reach) {
      long long x0 = 0, y0 = 0, x1 = 1, y1 = 1;
      double length = 0;
      for (const Piece& p : pieces) {
        for (Point q : {p.a, p.b})
          x0 = std::min(x0, q.first), y0 = std::min(y0, q.second), x1 = std::max(x1, q.first),
          y1 = std::max(y1, q.second);
        length += std::hypot(static_cast<double>(p.b.first - p.a.first),
                             static_cast<double>(p.b.second - p.a.second));
      }
      const double extent = static_cast<double>(std::max(x1 - x0, y1 - y0));
      cell = std::max({4 * reach + 4, extent / 1024,
                       pieces.empty() ? 1.0 : length / static_cast<double>(pieces.size()) / 4});
      ox = static_cast<double>(x0) - 2 * cell, oy = static_cast<double>(y0) - 2 * cell;
      width = static_cast<long long>((static_cast<double>(x1) - ox) / cell) + 3;
      height = static_cast<long long>((static_cast<double>(y1) - oy) / cell) + 3;
      const std::size_t cells = static_cast<std::size_t>(width * height);
      std::vector<uint32_t> stamp(cells, UINT32_MAX);
      first.assign(cells + 1, 0);
      auto each = [&](auto f) {
        std::fill(stamp.begin(), stamp.end(), UINT32_MAX);
        for (std::size_t i = 0; i < pieces.size(); ++i)
          Samples(pieces[i], [&](long long cx, long long cy) {
            for (long long y = cy - 1; y <= cy + 1; ++y)
              for (long long x = cx - 1; x <= cx + 1; ++x) {
                const std::size_t c = static_cast<std::size_t>(y * width + x);
                if (stamp[c] == i) continue;
                stamp[c] = static_cast<uint32_t>(i);
                f(c, static_cast<uint32_t>(i));
              }
          });
      };
      each([&](std::size_t c, uint32_t) { ++first[c + 1]; });
      for (std::size_t c = 0; c < cells; ++c) first[c + 1] += first[c];
      listed.resize(first[cells]);
      std::vector<std::size_t> fill(first.begin(), first.end() - 1);
      each([&](std::size_t c, uint32_t i) { listed[fill[c]++] = i; });
    }

    // Calls f(cell x, cell y) for points along p no further than a quarter cell
    // from any of its points.
    template <class F>
    void Samples(const Piece& p, F f) const {
      const double ax = static_cast<double>(p.a.first) - ox, ay = static_cast<double>(p.a.second) - oy;
      const double dx = static_cast<double>(p.b.first - p.a.first),
                   dy = static_cast<double>(p.b.second - p.a.second);
      const long long n = static_cast<long long>(std::ceil(std::hypot(dx, dy) / (cell / 2)));
      for (long long k = 0; k <= n; ++k) {
        const double t = n ? static_cast<double>(k) / static_cast<double>(n) : 0;
        f(std::clamp(static_cast<long long>((ax + t * dx) / cell), 1LL, width - 2),
          std::clamp(static_cast<long long>((ay + t * dy) / cell), 1LL, height - 2));
      }
    }

    // The pieces listed in the cells along p, each once.
    std::vector<uint32_t> Near(const Piece& p) const {
      std::vector<uint32_t> found;
      Samples(p, [&](long long x, long long y) {
        const std::size_t c = static_cast<std::size_t>(y * width + x);
        found.insert(found.end(), listed.begin() + static_cast<std::ptrdiff_t>(first[c]),
                     listed.begin() + static_cast<std::ptrdiff_t>(first[c + 1]));
      });
      std::sort(found.begin(), found.end());
      found.erase(std::unique(found.begin(), found.end()), found.end());
      return found;
    }

    // Calls f(i) once for each piece listed in the cells along p; seen holds the
    // last query that met each piece, query this one's number.
    template <class F>
    void EachNear(const Piece& p, std::vector<uint32_t>& seen, uint32_t query, F f) const {
      Samples(p, [&](long long x, long long y) {
        const std::size_t c = static_cast<std::size_t>(y * width + x);
        for (std::size_t k = first[c]; k < first[c + 1]; ++k) {
          const uint32_t i = listed[k];
          if (seen[i] == query) continue;
          seen[i] = query;
          f(i);
        }
      });
    }

    // A segment among pieces passes through q exactly.
    bool Touches(const std::vector<Piece>& pieces, Point q) const {
      for (uint32_t i : Near({q, q})) {
        const Piece& s = pieces[i];
        const Line l = LineOf(s);
        if (Wide{l.dx} * q.second - Wide{l.dy} * q.first == l.offset &&
            Along(l, s.a) <= Along(l, q) && Along(l, q) <= Along(l, s.b))
          return true;
      }
      return false;
    }

   private:
    double cell = 1, ox = 0, oy = 0;
    long long width = 3, height = 3;
    std::vector<std::size_t> first;
    std::vector<uint32_t> listed;
  };

  // Where along p (0 to 1) the points lie within r of piece e: the union of what
  // the discs round e's ends and the band along it cut from p.
  static void Within(const Piece& p, const Piece& e, long double r,
                     std::vector<std::pair<long double, long double>>& spans) {
    using L = long double;
    const L px = p.a.first, py = p.a.second;
    const L dx = p.b.first - px, dy = p.b.second - py;
    auto disc = [&](Point c) {
      const L ox = px - c.first, oy = py - c.second;
      const L a = dx * dx + dy * dy, b = 2 * (ox * dx + oy * dy), k = ox * ox + oy * oy - r * r;
      if (a == 0) {
        if (k <= 0) spans.push_back({0, 1});
        return;
      }
      const L d = b * b - 4 * a * k;
      if (d < 0) return;
      const L s = std::sqrt(d);
      spans.push_back({(-b - s) / (2 * a), (-b + s) / (2 * a)});
    };
    disc(e.a);
    disc(e.b);
    const L ux = e.b.first - e.a.first, uy = e.b.second - e.a.second;
    const L len = std::sqrt(ux * ux + uy * uy);
    if (len == 0) return;
    // Across the band: |f0 + f1 t| <= r; along it: 0 <= g0 + g1 t <= len.
    const L ox = px - e.a.first, oy = py - e.a.second;
    const L f0 = (ox * uy - oy * ux) / len, f1 = (dx * uy - dy * ux) / len;
    const L g0 = (ox * ux + oy * uy) / len, g1 = (dx * ux + dy * uy) / len;
    L lo = 0, hi = 1;
    auto clip = [&](L v0, L v1, L from, L to) {
      if (v1 == 0) {
        if (v0 < from || v0 > to) lo = 1, hi = 0;
        return;
      }
      L t0 = (from - v0) / v1, t1 = (to - v0) / v1;
      if (t0 > t1) std::swap(t0, t1);
      lo = std::max(lo, t0), hi = std::min(hi, t1);
    };
    clip(f0, f1, -r, r);
    clip(g0, g1, 0, len);
    if (lo <= hi) spans.push_back({lo, hi});
  }

  // Empty when every piece of `these` lies within tolerance of `those`.
  static std::string Covered(const std::vector<Piece>& these, const std::vector<Piece>& those,
                             double tolerance) {
    const long double r = tolerance * (1 + 1e-9) + 1e-9;
    const Grid grid(those, tolerance);
    std::vector<std::pair<long double, long double>> spans;
    std::vector<uint32_t> seen(those.size(), UINT32_MAX);
    auto lo = [](const Piece& p) {
      return Point{std::min(p.a.first, p.b.first), std::min(p.a.second, p.b.second)};
    };
    auto hi = [](const Piece& p) {
      return Point{std::max(p.a.first, p.b.first), std::max(p.a.second, p.b.second)};
    };
    for (std::size_t i = 0; i < these.size(); ++i) {
      spans.clear();
      const Point l = lo(these[i]), h = hi(these[i]);
      const long long reach = static_cast<long long>(std::ceil(r));
      grid.EachNear(these[i], seen, static_cast<uint32_t>(i), [&](uint32_t k) {
        // Boxes further apart than the tolerance hold no points that close.
        const Point kl = lo(those[k]), kh = hi(those[k]);
        if (kl.first > h.first + reach || kh.first < l.first - reach ||
            kl.second > h.second + reach || kh.second < l.second - reach)
          return;
        Within(these[i], those[k], r, spans);
      });
      std::sort(spans.begin(), spans.end());
      long double reached = 0;
      for (const auto& [from, to] : spans)
        if (from <= reached + 1e-12L) reached = std::max(reached, to);
      if (reached < 1 - 1e-12L)
        return Describe(these, i) + " lies further off than " + std::to_string(tolerance);
    }
    return "";
  }

  std::map<long, std::vector<Piece>> pens;
  bool tidy = true;
};
