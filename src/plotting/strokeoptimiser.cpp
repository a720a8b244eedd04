#include "plotting/strokeoptimiser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace {

double Dist(StepPoint a, StepPoint b) {
  const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Squared, in doubles: exact up to 2^53, and points 2^32 apart do not overflow.
double Dist2(StepPoint a, StepPoint b) {
  const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Below this a change is rounding noise, not a shorter tour.
constexpr double kGain = 1e-7;
// A candidate move is skipped, before any square root, only when one of its new
// edges is longer than the whole saving allows by more than this: far above the
// rounding of the sums, so the passes choose exactly as if they summed every one.
constexpr double kSlack = 1e-3;

// How many strokes a pass takes between two questions whether to stop.
constexpr std::size_t kStopEvery = 4096;

struct Ends {
  const StrokeStore& s;
  const StrokeOptimiser::Stop* stop = nullptr;

  // Asked at stroke i of a pass.
  bool Stopped(std::size_t i) const { return i % kStopEvery == 0 && stop && *stop && (*stop)(); }

  StepPoint Entry(StrokeRef r) const {
    return r & kReversed ? s.Last(r & ~kReversed) : s.Start(r & ~kReversed);
  }
  StepPoint Exit(StrokeRef r) const {
    return r & kReversed ? s.Start(r & ~kReversed) : s.Last(r & ~kReversed);
  }
};

double RangeTravel(const Ends& e, const StrokeRef* t, std::size_t m, StepPoint at) {
  double sum = 0;
  for (std::size_t i = 0; i < m; ++i) {
    if (e.Stopped(i)) break;  // the order is dropped then
    PrefetchAhead(e.s, t, i, m);
    sum += Dist(at, e.Entry(t[i]));
    at = e.Exit(t[i]);
  }
  return sum;
}

// The strokes in order of their pen's first stroke, the file's order within a pen;
// bounds gets where each pen's strokes begin, and the end.
std::vector<StrokeRef> GroupByPen(const StrokeStore& s, std::vector<std::size_t>& bounds) {
  std::unordered_map<int32_t, uint32_t> group;
  std::vector<std::size_t> next;
  auto groupOf = [&](std::size_t i, int32_t& lastPen, uint32_t& lastGroup) {
    const int32_t p = s.Pen(i);
    if (i == 0 || p != lastPen) {
      auto [it, added] = group.try_emplace(p, static_cast<uint32_t>(group.size()));
      if (added) next.push_back(0);
      lastPen = p;
      lastGroup = it->second;
    }
    return lastGroup;
  };
  int32_t pen = 0;
  uint32_t g = 0;
  for (std::size_t i = 0; i < s.Strokes(); ++i) ++next[groupOf(i, pen, g)];
  bounds.assign(1, 0);
  for (std::size_t& n : next) {
    const std::size_t count = n;
    n = bounds.back();
    bounds.push_back(n + count);
  }
  std::vector<StrokeRef> order(s.Strokes());
  for (std::size_t i = 0; i < s.Strokes(); ++i)
    order[next[groupOf(i, pen, g)]++] = static_cast<StrokeRef>(i);
  return order;
}

// The ends of a pen's strokes in a uniform grid of about four ends a cell, for
// the nearest end still free; an end is the number of its point in the store, so
// that a search reads a candidate's point straight away. A stroke taken leaves its
// two cells at once (one was just searched, the other lies a stroke away, both
// mostly in the cache still); when few ends are left the grid is laid again,
// coarser, so that searches do not wade through empty cells. The grid covers the
// start point as well, so every point searched from lies on it.
class EndGrid {
 public:
  // items: the pen's strokes, forwards.
  // The first laying asks e's stop as it goes (Stopped then tells whether it
  // gave up, which leaves the grid of no use).
  EndGrid(const Ends& e, const StrokeRef* items, std::size_t m, StepPoint start)
      : store(e.s), ends(&e) {
    const StrokeStore& s = e.s;
    lo = hi = start;
    for (std::size_t k = 0; k < m; ++k) {
      for (StepPoint p : {s.Start(items[k]), s.Last(items[k])}) {
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y);
      }
    }
    live = m;
    Build(items, 2 * m, nullptr, true);
  }

  bool Stopped() const { return stopped; }

  // The nearest free end to q.
  uint32_t Nearest(StepPoint q) {
    uint32_t here;
    if (FreeEndOn(q, here)) return here;
    const int64_t cx = CellX(q.x), cy = CellY(q.y);
    double best = -1;
    uint32_t found = 0;
    for (int64_t r = 0;; ++r) {
      if (r > cx && r > cy && cx + r >= width && cy + r >= height) break;
      for (int64_t y = cy - r; y <= cy + r; ++y) {
        if (y < 0 || y >= height) continue;
        const bool edge = y == cy - r || y == cy + r;
        for (int64_t x = cx - r; x <= cx + r; x += edge ? 1 : 2 * r) {
          if (x >= 0 && x < width && !(best >= 0 && Gap2(x, y, q) >= best) &&
              Scan(static_cast<std::size_t>(y * width + x), q, best, found))
            return found;
          if (r == 0) break;
        }
      }
      // Every end in the next ring lies at least r cells away.
      if (best >= 0 && best <= static_cast<double>(r * cell) * static_cast<double>(r * cell)) break;
    }
    return found;
  }

  // Takes both ends of the stroke.
  void Take(std::size_t stroke) {
    for (std::size_t p : {store.StartIndex(stroke), store.LastIndex(stroke)}) {
      const std::size_t c = Index(static_cast<uint32_t>(p));
      if (Crowded(c)) {
        taken[p] = true;
        continue;
      }
      uint32_t* e = entries.data() + first[c];
      for (uint32_t i = 0; i < count[c]; ++i) {
        if (e[i] == p) {
          e[i] = e[--count[c]];
          break;
        }
      }
    }
    if (--live < built / 4 && built > 64) Rebuild();
  }

 private:
  int64_t CellX(int32_t x) const { return std::min<int64_t>((int64_t{x} - lo.x) / cell, width - 1); }
  int64_t CellY(int32_t y) const { return std::min<int64_t>((int64_t{y} - lo.y) / cell, height - 1); }

  // The squared distance from q to cell (x, y): a cell no nearer than the best end
  // found so far holds no better one, and is not read.
  double Gap2(int64_t x, int64_t y, StepPoint q) const {
    const int64_t left = lo.x + x * cell, bottom = lo.y + y * cell;
    const int64_t dx = std::max<int64_t>({0, left - q.x, q.x - (left + cell - 1)});
    const int64_t dy = std::max<int64_t>({0, bottom - q.y, q.y - (bottom + cell - 1)});
    return static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * static_cast<double>(dy);
  }

  // True when an end on q itself was found: nothing can be nearer.
  bool Scan(std::size_t c, StepPoint q, double& best, uint32_t& found) {
    if (Crowded(c)) return ScanCrowded(c, q, best, found);
    const uint32_t* e = entries.data() + first[c];
    for (uint32_t i = 0; i < count[c]; ++i) {
      const double d = Dist2(q, store.PointAt(e[i]));
      if (best < 0 || d < best) {
        best = d, found = e[i];
        if (d == 0) return true;
      }
    }
    return false;
  }

  // A cell of more than kCrowded ends, kPiled or more on each of its points on
  // average, is crowded: its ends pile up on a few points (the same dots plotted
  // over and over, strokes drawn again and again), and a search that read them
  // all, or took an end out by looking it up among them, would cost the cell's
  // size for every stroke. A crowded cell keeps its ends sorted by point, in runs
  // of one point each; an end taken there is only marked, and each run's cursor
  // passes the marked ends at its front once. Other cells keep the order they
  // were laid in.
  static constexpr uint32_t kCrowded = 512;
  static constexpr uint32_t kPiled = 16;

  struct Run {
    uint32_t cell, first, end, cursor;  // entries [first, end), none free before cursor
  };

  bool Crowded(std::size_t c) const { return !crowded.empty() && crowded[c]; }

  // The order of a crowded cell: by point, then by number.
  bool Before(uint32_t a, uint32_t b) const {
    const StepPoint p = store.PointAt(a), q = store.PointAt(b);
    return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : a < b;
  }

  // The first free end of a run, if it has one.
  bool FreeIn(Run& r, uint32_t& end) {
    while (r.cursor < r.end && taken[entries[r.cursor]]) ++r.cursor;
    if (r.cursor == r.end) return false;
    end = entries[r.cursor];
    return true;
  }

  // The runs of crowded cell c.
  std::pair<Run*, Run*> RunsOf(std::size_t c) {
    const Run key{static_cast<uint32_t>(c), 0, 0, 0};
    auto [b, e] = std::equal_range(runs.begin(), runs.end(), key,
                                   [](const Run& x, const Run& y) { return x.cell < y.cell; });
    return {runs.data() + (b - runs.begin()), runs.data() + (e - runs.begin())};
  }

  // A free end on q itself, when q lies in a crowded cell.
  bool FreeEndOn(StepPoint q, uint32_t& end) {
    if (crowded.empty()) return false;
    const std::size_t c = static_cast<std::size_t>(CellY(q.y) * width + CellX(q.x));
    if (!crowded[c]) return false;
    auto [b, e] = RunsOf(c);
    Run* r = std::lower_bound(b, e, q, [this](const Run& x, StepPoint v) {
      const StepPoint p = store.PointAt(entries[x.first]);
      return p.x != v.x ? p.x < v.x : p.y < v.y;
    });
    return r != e && store.PointAt(entries[r->first]) == q && FreeIn(*r, end);
  }

  // One distance for each point of the cell that still has a free end.
  bool ScanCrowded(std::size_t c, StepPoint q, double& best, uint32_t& found) {
    auto [b, e] = RunsOf(c);
    for (Run* r = b; r != e; ++r) {
      uint32_t end;
      if (!FreeIn(*r, end)) continue;
      const double d = Dist2(q, store.PointAt(end));
      if (best < 0 || d < best) {
        best = d, found = end;
        if (d == 0) return true;
      }
    }
    return false;
  }

  // Sorts the crowded cells into runs.
  void FindCrowded() {
    std::vector<bool>().swap(crowded);
    std::vector<Run>().swap(runs);
    std::vector<uint32_t> sorted;
    for (std::size_t c = 0; c < count.size(); ++c) {
      if (count[c] <= kCrowded) continue;
      uint32_t* b = entries.data() + first[c];
      sorted.assign(b, b + count[c]);
      std::sort(sorted.begin(), sorted.end(),
                [this](uint32_t a, uint32_t v) { return Before(a, v); });
      std::size_t points = 1;
      for (std::size_t i = 1; i < sorted.size(); ++i)
        points += !(store.PointAt(sorted[i]) == store.PointAt(sorted[i - 1]));
      if (count[c] < kPiled * points) continue;
      if (crowded.empty()) crowded.assign(count.size(), false);
      if (taken.empty()) taken.assign(store.Points(), false);
      crowded[c] = true;
      std::copy(sorted.begin(), sorted.end(), b);
      for (uint32_t i = 0; i < count[c]; ++i) {
        const uint32_t k = first[c] + i;
        if (i == 0 || !(store.PointAt(entries[k]) == store.PointAt(entries[k - 1])))
          runs.push_back({static_cast<uint32_t>(c), k, k, k});
        runs.back().end = k + 1;
      }
    }
  }

  // Lays the free ends out again over a grid sized to their number.
  void Rebuild() {
    std::vector<uint32_t> free;
    free.reserve(2 * live);
    for (std::size_t c = 0; c < count.size(); ++c) {
      const uint32_t* e = entries.data() + first[c];
      if (!Crowded(c)) {
        free.insert(free.end(), e, e + count[c]);
        continue;
      }
      for (uint32_t i = 0; i < count[c]; ++i)
        if (!taken[e[i]]) free.push_back(e[i]);
    }
    Build(nullptr, free.size(), free.data());
  }

  // Sorts the ends into cells of about four ends: both ends of the strokes
  // given, or the ends given.
  void Build(const StrokeRef* strokes, std::size_t n, const uint32_t* given = nullptr,
             bool mayStop = false) {
    built = live;
    auto at = [this, strokes, given](std::size_t i) {
      if (given) return given[i];
      const std::size_t p = i & 1 ? store.LastIndex(strokes[i / 2]) : store.StartIndex(strokes[i / 2]);
      return static_cast<uint32_t>(p);
    };
    const int64_t w = int64_t{hi.x} - lo.x + 1, h = int64_t{hi.y} - lo.y + 1;
    const int64_t cells = std::max<int64_t>(1, static_cast<int64_t>(n / 4));
    cell = std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(static_cast<double>(w) * h / cells)));
    while (((w + cell - 1) / cell) * ((h + cell - 1) / cell) > 2 * cells + 16) cell += cell / 2 + 1;
    width = (w + cell - 1) / cell;
    height = (h + cell - 1) / cell;
    const std::size_t total = static_cast<std::size_t>(width * height);
    std::vector<uint32_t>().swap(entries);
    first.assign(total + 1, 0);
    count.assign(total, 0);
    for (std::size_t i = 0; i < n; ++i) {
      if (mayStop && (stopped = ends->Stopped(i))) return;
      ++first[Index(at(i)) + 1];
    }
    for (std::size_t c = 0; c < total; ++c) first[c + 1] += first[c];
    entries.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (mayStop && (stopped = ends->Stopped(i))) return;
      const std::size_t c = Index(at(i));
      entries[first[c] + count[c]++] = at(i);
    }
    FindCrowded();
  }

  std::size_t Index(uint32_t entry) const {
    const StepPoint p = store.PointAt(entry);
    return static_cast<std::size_t>(CellY(p.y) * width + CellX(p.x));
  }

  const StrokeStore& store;
  const Ends* ends;
  bool stopped = false;
  std::vector<uint32_t> entries, first, count;
  // Which cells are crowded, their runs (by cell, then point), and the ends marked
  // taken there (by their number among the store's points); all empty while no
  // cell is crowded.
  std::vector<bool> crowded, taken;
  std::vector<Run> runs;
  StepPoint lo, hi;
  int64_t cell = 1, width = 1, height = 1;
  std::size_t live = 0, built = 0;
};

// The stroke a point of the store belongs to, by a table of the stroke at every
// kBlock-th point and a search among the few strokes that start in that block; a
// search over all strokes would miss the cache at most of its steps.
class StrokeOfPoint {
 public:
  explicit StrokeOfPoint(const StrokeStore& s) : store(s), table(s.Points() / kBlock + 2) {
    std::size_t k = 0;
    for (std::size_t stroke = 0; stroke < s.Strokes(); ++stroke)
      for (const std::size_t end = s.LastIndex(stroke) + 1; k * kBlock < end; ++k)
        table[k] = static_cast<uint32_t>(stroke);
    for (; k < table.size(); ++k) table[k] = static_cast<uint32_t>(s.Strokes() ? s.Strokes() - 1 : 0);
  }

  std::size_t operator()(std::size_t point) const {
    std::size_t lo = table[point / kBlock], hi = table[point / kBlock + 1];
    // The last stroke in [lo, hi] that starts at or before the point.
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      if (store.StartIndex(mid) <= point)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }

 private:
  static constexpr std::size_t kBlock = 64;
  const StrokeStore& store;
  std::vector<uint32_t> table;
};

// From `at`, always on to the nearest free stroke end, entering the stroke there.
void Greedy(const Ends& e, StrokeRef* t, std::size_t m, StepPoint at,
            const StrokeOfPoint& strokeOf) {
  const StrokeStore& s = e.s;
  EndGrid grid(e, t, m, at);
  if (grid.Stopped()) return;
  for (std::size_t i = 0; i < m; ++i) {
    if (e.Stopped(i)) return;
    const uint32_t end = grid.Nearest(at);
    const std::size_t stroke = strokeOf(end);
    const bool back = end != s.StartIndex(stroke);
    grid.Take(stroke);
    t[i] = static_cast<StrokeRef>(stroke) | (back ? kReversed : 0);
    at = back ? s.Start(stroke) : s.Last(stroke);
  }
}

// A tour being improved, with each stroke's entry and exit point beside it, so
// that the passes read memory in order instead of through the store.
class Tour {
 public:
  Tour(const Ends& e, StrokeRef* t, std::size_t m) : e(e), t(t), m(m), in(m), out(m) {
    for (std::size_t i = 0; i < m; ++i) {
      PrefetchAhead(e.s, t, i, m);
      in[i] = e.Entry(t[i]), out[i] = e.Exit(t[i]);
    }
  }

  std::size_t Size() const { return m; }
  bool Stopped(std::size_t i) const { return e.Stopped(i); }
  StepPoint In(std::size_t i) const { return in[i]; }
  StepPoint Out(std::size_t i) const { return out[i]; }

  // Reverses [i, j], each stroke in it turned round.
  void Reverse(std::size_t i, std::size_t j) {
    for (; i < j; ++i, --j) {
      Swap(i, j);
      Turn(i);
      Turn(j);
    }
    if (i == j) Turn(i);
  }
  // Takes the stroke at `from`, turned round when `turn`, to position `to`, the
  // ones between moving up by one.
  void Move(std::size_t from, std::size_t to, bool turn) {
    if (turn) Turn(from);
    for (; from < to; ++from) Swap(from, from + 1);
    for (; from > to; --from) Swap(from, from - 1);
  }

 private:
  void Swap(std::size_t i, std::size_t j) {
    std::swap(t[i], t[j]);
    std::swap(in[i], in[j]);
    std::swap(out[i], out[j]);
  }
  void Turn(std::size_t i) {
    t[i] ^= kReversed;
    std::swap(in[i], out[i]);
  }

  const Ends& e;
  StrokeRef* t;
  std::size_t m;
  std::vector<StepPoint> in, out;
};

// Reverses a run of the tour (each stroke in it turned round) where that shortens it.
bool TwoOpt(Tour& t, StepPoint start, std::size_t window) {
  bool better = false;
  const std::size_t m = t.Size();
  for (std::size_t i = 0; i < m; ++i) {
    if (t.Stopped(i)) return false;
    const StepPoint a = i ? t.Out(i - 1) : start;
    StepPoint in = t.In(i);
    double toIn = Dist(a, in);
    const std::size_t last = std::min(m - 1, i + window);
    for (std::size_t j = i; j <= last; ++j) {
      const StepPoint out = t.Out(j);
      double delta;
      if (j + 1 < m) {
        const StepPoint next = t.In(j + 1);
        const double edge = Dist(out, next);
        // Each new edge alone must be shorter than the two it replaces.
        const double room = toIn + edge - kGain + kSlack;
        if (room <= 0 || Dist2(a, out) >= room * room || Dist2(in, next) >= room * room) continue;
        delta = Dist(a, out) - toIn + Dist(in, next) - edge;
      } else {
        const double room = toIn - kGain + kSlack;
        if (room <= 0 || Dist2(a, out) >= room * room) continue;
        delta = Dist(a, out) - toIn;
      }
      if (delta < -kGain) {
        t.Reverse(i, j);
        better = true;
        in = t.In(i);
        toIn = Dist(a, in);
      }
    }
  }
  return better;
}

// Moves single strokes, either way round, to a better place nearby.
bool OrOpt(Tour& t, StepPoint start, std::size_t window) {
  bool better = false;
  const std::size_t m = t.Size();
  auto exitAt = [&](std::size_t p) { return p ? t.Out(p - 1) : start; };  // before t[p]
  for (std::size_t i = 0; i < m; ++i) {
    if (t.Stopped(i)) return false;
    const StepPoint before = exitAt(i), in = t.In(i), out = t.Out(i);
    double gain = Dist(before, in);
    if (i + 1 < m) {
      const StepPoint after = t.In(i + 1);
      gain += Dist(out, after) - Dist(before, after);
    }
    double bestDelta = -kGain;
    std::size_t bestGap = SIZE_MAX;
    bool bestTurn = false;
    // Gap g lies between t[g - 1] (or the start) and t[g] (or the end).
    const std::size_t lo = i > window ? i - window : 0;
    const std::size_t hi = std::min(m, i + window + 1);
    for (std::size_t g = lo; g <= hi; ++g) {
      if (g == i || g == i + 1) continue;
      const StepPoint p = exitAt(g);
      const bool end = g == m;
      const StepPoint n = end ? StepPoint{} : t.In(g);
      const double old = end ? 0 : Dist(p, n);
      for (bool turn : {false, true}) {
        const StepPoint vin = turn ? out : in, vout = turn ? in : out;
        // Each new edge alone must cost less than the move may add.
        const double room = bestDelta + old + gain + kSlack;
        if (room <= 0 || Dist2(p, vin) >= room * room || (!end && Dist2(vout, n) >= room * room))
          continue;
        double delta = Dist(p, vin) - old - gain;
        if (!end) delta += Dist(vout, n);
        if (delta < bestDelta) bestDelta = delta, bestGap = g, bestTurn = turn;
      }
    }
    if (bestGap == SIZE_MAX) continue;
    t.Move(i, bestGap < i ? bestGap : bestGap - 1, bestTurn);
    better = true;
  }
  return better;
}

void Improve(const Ends& e, StrokeRef* t, std::size_t m, StepPoint start, std::size_t window) {
  Tour tour(e, t, m);
  for (int round = 0; round < 2; ++round) {
    const bool a = TwoOpt(tour, start, window);
    const bool b = OrOpt(tour, start, window);
    if (!a && !b) break;
  }
}

// Puts a pen's strokes back in the file's order, each forwards: within a pen that
// is the order of their numbers. A radix sort, so that it asks the stop as often
// as the passes do; its second array is taken while no tour is held, below the
// peak of the passes.
void InFileOrder(const Ends& e, StrokeRef* t, std::size_t m) {
  constexpr unsigned kDigit = 11;
  StrokeRef most = 0;
  for (std::size_t i = 0; i < m; ++i) most = std::max(most, t[i] &= ~kReversed);
  std::vector<StrokeRef> other(m);
  StrokeRef *from = t, *to = other.data();
  std::vector<uint32_t> place(std::size_t{1} << kDigit);
  for (unsigned shift = 0; shift < 32 && most >> shift; shift += kDigit) {
    const StrokeRef mask = (StrokeRef{1} << kDigit) - 1;
    std::fill(place.begin(), place.end(), 0);
    for (std::size_t i = 0; i < m; ++i) ++place[from[i] >> shift & mask];
    uint32_t sum = 0;
    for (uint32_t& p : place) sum += std::exchange(p, sum);
    for (std::size_t i = 0; i < m; ++i) {
      if (e.Stopped(i)) return;
      to[place[from[i] >> shift & mask]++] = from[i];
    }
    std::swap(from, to);
  }
  if (from != t) std::copy(from, from + m, t);
}

// The greedy tour improved, or the file's order improved where that was shorter
// to begin with.
void OrderPen(const Ends& e, StrokeRef* t, std::size_t m, StepPoint start, std::size_t window,
              const StrokeOfPoint& strokeOf) {
  // The pen's strokes come in the file's order. Only its travel is kept for the
  // comparison below: a copy held through the greedy tour and the passes would
  // add 4 bytes a stroke to the peak.
  const double fileTravel = RangeTravel(e, t, m, start);
  if (e.Stopped(0)) return;
  Greedy(e, t, m, start, strokeOf);
  if (e.Stopped(0)) return;
  Improve(e, t, m, start, window);
  if (e.Stopped(0)) return;
  if (fileTravel >= RangeTravel(e, t, m, start)) return;
  if (e.Stopped(0)) return;
  InFileOrder(e, t, m);
  if (e.Stopped(0)) return;
  Improve(e, t, m, start, window);
}

// The first pens' tours (there are seldom more) are improved over a wider window
// when they are short, up to the whole tour; the work stays within a fixed budget
// per pen.
std::size_t Window(std::size_t group, std::size_t m) {
  if (group >= StrokeOptimiser::kWidePens) return StrokeOptimiser::kWindow;
  return std::max(StrokeOptimiser::kWindow, std::min(m, StrokeOptimiser::kWideBudget / std::max<std::size_t>(m, 1)));
}

}  // namespace

std::vector<StrokeRef> StrokeOptimiser::Order(const StrokeStore& store, StepPoint start,
                                              const Stop& stop) {
  const StepPoint first = start;
  std::vector<std::size_t> bounds;
  std::vector<StrokeRef> order = GroupByPen(store, bounds);
  const Ends e{store, &stop};
  const StrokeOfPoint strokeOf(store);
  for (std::size_t g = 0; g + 1 < bounds.size(); ++g) {
    const std::size_t b = bounds[g], m = bounds[g + 1] - b;
    OrderPen(e, order.data() + b, m, start, Window(g, m), strokeOf);
    if (e.Stopped(0)) return order;
    if (m) start = e.Exit(order[b + m - 1]);
  }
  // A pen's first stroke may start where the last pen's drawing ended in the
  // file, and the tours do not see that; the pens in the file's order then travel
  // less.
  std::vector<StrokeRef> file = GroupByPen(store, bounds);
  if (RangeTravel(e, file.data(), file.size(), first) < RangeTravel(e, order.data(), order.size(), first))
    order.swap(file);
  return order;
}

std::vector<StrokeRef> StrokeOptimiser::Arrange(StrokeStore& store, StepPoint start,
                                                const Stop& stop) {
  std::vector<StrokeRef> order = Order(store, start, stop);
  TurnLoops(store, order, start, stop);
  return order;
}

void StrokeOptimiser::TurnLoops(StrokeStore& store, const std::vector<StrokeRef>& order,
                                StepPoint start, const Stop& stop) {
  // Read in the store's own order, that is quick; the order's is not.
  bool loops = false;
  for (std::size_t s = 0; s < store.Strokes() && !loops; ++s) loops = store.IsLoop(s);
  if (!loops) return;
  const Ends e{store, &stop};
  // A loop turned moves the way to the next stroke, which may be a loop too: a
  // second pass takes up what the first changed.
  for (int pass = 0; pass < 2; ++pass) {
    StepPoint at = start;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (e.Stopped(i)) return;
      PrefetchAhead(store, order.data(), i, order.size());
      const std::size_t s = order[i] & ~kReversed;
      const bool next = i + 1 < order.size();
      const StepPoint to = next ? e.Entry(order[i + 1]) : StepPoint{};
      if (store.IsLoop(s) && !(store.Start(s) == at) && !(next && store.Start(s) == to)) {
        auto way = [&](StepPoint p) { return Dist(at, p) + (next ? Dist(p, to) : 0); };
        const StepPoint* p = store.First(s);
        double best = way(p[0]);
        std::size_t turn = 0;
        for (std::size_t k = 1; k + 1 < store.Count(s); ++k) {
          const double w = way(p[k]);
          if (w < best - kGain) best = w, turn = k;
        }
        if (turn) store.TurnLoop(s, turn);
      }
      at = e.Exit(order[i]);
    }
  }
}

std::vector<StrokeRef> StrokeOptimiser::FileOrder(const StrokeStore& store) {
  std::vector<StrokeRef> order(store.Strokes());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<StrokeRef>(i);
  return order;
}

double StrokeOptimiser::Travel(const StrokeStore& store, const std::vector<StrokeRef>& order,
                               StepPoint start) {
  return RangeTravel(Ends{store}, order.data(), order.size(), start);
}
