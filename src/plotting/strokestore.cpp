#include "plotting/strokestore.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The arrays grow by a quarter at a time, so that neither the spare room nor the
// copy while growing costs as much as doubling would.
template <class T>
void Append(std::vector<T>& v, T x) {
  if (v.size() == v.capacity()) v.reserve(v.size() + v.size() / 4 + 64);
  v.push_back(x);
}

// The squared distance from q to the segment from a to b.
long double Dist2ToSegment(StepPoint q, StepPoint a, StepPoint b) {
  const long double vx = static_cast<long double>(b.x) - a.x, vy = static_cast<long double>(b.y) - a.y;
  const long double wx = static_cast<long double>(q.x) - a.x, wy = static_cast<long double>(q.y) - a.y;
  const long double len2 = vx * vx + vy * vy;
  long double t = len2 > 0 ? (wx * vx + wy * vy) / len2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const long double dx = wx - t * vx, dy = wy - t * vy;
  return dx * dx + dy * dy;
}

// Douglas-Peucker over the n points from p on, in place; answers how many are left.
// Every point left out lies within the tolerance of the segment between the kept
// points round it, so each piece of the old stroke lies within it of the new one's
// segment (the stadium round a segment is convex) and each point of that segment
// within it of the old piece. The stroke is cut into spans of kSpan points whose
// ends are kept, so that a long stroke of the worst shape costs n * kSpan, not n^2.
std::size_t Simplified(StepPoint* p, std::size_t n, long double tolerance2,
                       std::vector<uint8_t>& keep,
                       std::vector<std::pair<std::size_t, std::size_t>>& todo) {
  constexpr std::size_t kSpan = 1024;
  if (n <= 2) return n;
  keep.assign(n, 0);
  keep[0] = 1;
  for (std::size_t a = 0; a + 1 < n; a += kSpan) {
    const std::size_t b = std::min(n - 1, a + kSpan);
    keep[b] = 1;
    todo.emplace_back(a, b);
  }
  while (!todo.empty()) {
    const auto [a, b] = todo.back();
    todo.pop_back();
    long double worst = 0;
    std::size_t at = a;
    for (std::size_t k = a + 1; k < b; ++k) {
      const long double d = Dist2ToSegment(p[k], p[a], p[b]);
      if (d > worst) worst = d, at = k;
    }
    if (worst <= tolerance2) continue;
    keep[at] = 1;
    todo.emplace_back(a, at);
    todo.emplace_back(at, b);
  }
  std::size_t m = 0;
  for (std::size_t k = 0; k < n; ++k)
    if (keep[k]) p[m++] = p[k];
  return m;
}

}  // namespace


void StrokeStore::SelectPen(int32_t p) {
  EndStroke();
  pen = p;
}

void StrokeStore::MoveTo(StepPoint p) {
  EndStroke();
  at = p;
}

void StrokeStore::DrawTo(StepPoint p) {
  if (!overflowed) {
    if (!open) {
      Append(starts, static_cast<uint32_t>(points.size()));
      if (pens.empty() || pens.back().pen != pen)
        Append(pens, PenRun{static_cast<uint32_t>(starts.size() - 1), pen});
      open = true;
      Push(at);
    }
    if (!(p == at)) Push(p);
  }
  at = p;
}

// Reordering needs about 20 bytes a stroke of work arrays on top of the store, so
// the spare room of the arrays adds to the peak. Giving it back copies an array
// while the old one is still held: for the points that costs less than the work
// arrays only where strokes are short (a few points each), and there it is done.
void StrokeStore::Finish() {
  EndStroke();
  starts.shrink_to_fit();
  if (2 * points.size() <= 5 * starts.size()) points.shrink_to_fit();
}

void StrokeStore::Thin(double tolerance) {
  // A hair under the tolerance, so that rounding never takes a point past it.
  const long double tolerance2 =
      static_cast<long double>(tolerance) * tolerance * (1 - 1e-9L);
  std::vector<uint8_t> keep;
  std::vector<std::pair<std::size_t, std::size_t>> todo;
  auto close = [&](std::size_t kept, std::size_t& out) {
    if (kept && tolerance > 0)
      out = starts[kept - 1] +
            Simplified(points.data() + starts[kept - 1], out - starts[kept - 1], tolerance2, keep, todo);
  };
  // The points and strokes are written over the ones already read: out <= first.
  const std::size_t total = points.size(), strokes = starts.size();
  std::vector<PenRun> runs;
  std::size_t out = 0, kept = 0, run = 0;
  bool lastDot = false;
  for (std::size_t s = 0; s < strokes; ++s) {
    while (run + 1 < pens.size() && pens[run + 1].first <= s) ++run;
    const int32_t p = pens[run].pen;
    const std::size_t first = starts[s], end = s + 1 < strokes ? starts[s + 1] : total;
    const bool dot = end - first == 2 && points[first] == points[first + 1];
    const bool meets = kept && runs.back().pen == p && points[out - 1] == points[first];
    if (meets && dot) continue;
    if (meets && !lastDot) {
      Extend(out, starts[kept - 1], first + 1, end);
      continue;
    }
    if (meets) {
      // The dot before stands where this stroke starts.
      out = starts[--kept];
      if (runs.back().first == kept) runs.pop_back();
    } else {
      close(kept, out);
    }
    if (runs.empty() || runs.back().pen != p) runs.push_back({static_cast<uint32_t>(kept), p});
    starts[kept++] = static_cast<uint32_t>(out);
    points[out++] = points[first];
    if (dot)
      points[out++] = points[first];
    else
      Extend(out, starts[kept - 1], first + 1, end);
    lastDot = dot;
  }
  close(kept, out);
  points.resize(out);
  starts.resize(kept);
  pens.swap(runs);
}

// Appends points [from, end) to the stroke that starts at `begin` and ends before
// `out`, each in place of the last one when that lies between.
void StrokeStore::Extend(std::size_t& out, std::size_t begin, std::size_t from, std::size_t end) {
  for (std::size_t i = from; i < end; ++i) {
    const StepPoint q = points[i];
    if (out - begin >= 2 && Between(points[out - 2], points[out - 1], q))
      points[out - 1] = q;
    else
      points[out++] = q;
  }
}

void StrokeStore::Push(StepPoint p) {
  if (overflowed) return;
  if (points.size() >= limit) return Overflow();
  Append(points, p);
}

// A stroke that never left its start point is a dot: one draw to the same point.
void StrokeStore::EndStroke() {
  if (!open) return;
  open = false;
  if (points.size() - starts.back() == 1) Push(points.back());
}

// A stroke cut off before its second point is dropped.
void StrokeStore::Overflow() {
  overflowed = true;
  open = false;
  if (!starts.empty() && points.size() - starts.back() < 2) {
    points.resize(starts.back());
    starts.pop_back();
    if (pens.back().first == starts.size()) pens.pop_back();
  }
}

std::size_t StrokeStore::Bytes() const {
  return points.capacity() * sizeof(StepPoint) + starts.capacity() * sizeof(uint32_t) +
         pens.capacity() * sizeof(PenRun);
}

void StrokeStore::TurnLoop(std::size_t s, std::size_t k) {
  // The last point repeats the first: the others go round, and the new first
  // point closes the loop again.
  const auto first = points.begin() + starts[s], last = points.begin() + End(s) - 1;
  std::rotate(first, first + k, last);
  *last = *first;
}

int32_t StrokeStore::Pen(std::size_t s) const {
  auto run = std::upper_bound(pens.begin(), pens.end(), s,
                              [](std::size_t n, const PenRun& r) { return n < r.first; });
  return std::prev(run)->pen;
}
