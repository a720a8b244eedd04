#include "svg/svgtextlayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

double Length(const std::vector<std::vector<SvgPoint>>& pieces) {
  double n = 0;
  for (const auto& piece : pieces)
    for (std::size_t i = 1; i < piece.size(); ++i)
      n += std::hypot(piece[i].x - piece[i - 1].x, piece[i].y - piece[i - 1].y);
  return n;
}

// The point `at` along the path (0 to its length) and the path's direction
// there, in radians; a move between pieces takes no length.
void PointAt(const std::vector<std::vector<SvgPoint>>& pieces, double at, SvgPoint& p,
             double& angle) {
  double passed = 0;
  const SvgPoint* last = nullptr;
  for (const auto& piece : pieces) {
    for (std::size_t i = 1; i < piece.size(); ++i) {
      const SvgPoint &a = piece[i - 1], &b = piece[i];
      const double l = std::hypot(b.x - a.x, b.y - a.y);
      last = &b;
      angle = std::atan2(b.y - a.y, b.x - a.x);
      if (passed + l >= at && l > 0) {
        const double t = (at - passed) / l;
        p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        return;
      }
      passed += l;
    }
  }
  if (last) p = *last;
}

// How far a chunk that runs from `a` to `b` moves for its anchor, the chunk
// having begun at `first`.
double AnchorShift(SvgAnchor anchor, double first, double a, double b) {
  if (anchor == SvgAnchor::Middle) return first - (a + b) / 2;
  if (anchor == SvgAnchor::End) return first - b;
  return 0;
}

}  // namespace

// The character that begins at s[i], i moved past it.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  std::size_t more;
  char32_t c, least;
  if (b < 0x80) {
    ++i;
    return b;
  }
  if ((b & 0xE0) == 0xC0) {
    more = 1, c = b & 0x1F, least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    more = 2, c = b & 0x0F, least = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    more = 3, c = b & 0x07, least = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  std::size_t j = 1;
  for (; j <= more && i + j < s.size() && (static_cast<unsigned char>(s[i + j]) & 0xC0) == 0x80; ++j)
    c = (c << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
  i += j;
  // A sequence cut short is one bad character; what cut it begins the next.
  if (j <= more || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
  return c;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out += NextUtf8(s, i);
  return out;
}

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void SvgTextLayout::Open(SvgTextLists lists) {
  const int path = open.empty() ? -1 : open.back().path;
  const std::size_t scope = open.empty() ? 0 : open.back().scope;
  open.push_back({std::move(lists), chars.size(), path, scope});
}

void SvgTextLayout::OpenPath(SvgTextLists lists, std::vector<std::vector<SvgPoint>> path,
                             double startOffset, bool percent, double authorLength) {
  const double length = Length(path);
  const double start = percent           ? startOffset / 100 * length
                       : authorLength > 0 ? startOffset * length / authorLength
                                          : startOffset;
  paths.push_back({std::move(path), start, length});
  // Only the lists of the textPath and what it holds apply to its characters:
  // the x and y a text gives itself place its text, not the path's.
  open.push_back({std::move(lists), chars.size(), static_cast<int>(paths.size() - 1), open.size()});
}

void SvgTextLayout::Close() {
  if (!open.empty()) open.pop_back();
}

bool SvgTextLayout::Add(std::string_view utf8, double advance, SvgAnchor anchor, int style,
                        bool preserve, double wordSpacing) {
  const int path = open.empty() ? -1 : open.back().path;
  const std::size_t scope = open.empty() ? 0 : open.back().scope;
  for (std::size_t i = 0; i < utf8.size();) {
    if (chars.size() >= kMaxChars) return false;
    char32_t c = NextUtf8(utf8, i);
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (c == ' ' && afterSpace && !preserve) continue;
    afterSpace = c == ' ';
    const double own = c == ' ' ? advance + wordSpacing : advance;
    Char ch{c, style, own, anchor, path, preserve, false, false, 0, 0, 0, 0, 0};
    bool movedX = false, movedY = false, turned = false;
    // The nearest element with a value for this character gives it.
    for (std::size_t e = open.size(); e-- > scope;) {
      const SvgTextLists& l = open[e].lists;
      const std::size_t k = chars.size() - open[e].first;
      if (!ch.hasX && k < l.x.size()) ch.hasX = true, ch.x = l.x[k];
      if (!ch.hasY && k < l.y.size()) ch.hasY = true, ch.y = l.y[k];
      if (!movedX && k < l.dx.size()) movedX = true, ch.dx = l.dx[k];
      if (!movedY && k < l.dy.size()) movedY = true, ch.dy = l.dy[k];
      if (!turned && !l.rotate.empty()) {
        turned = true;
        ch.rotate = l.rotate[std::min(k, l.rotate.size() - 1)];
      }
    }
    chars.push_back(ch);
  }
  return true;
}

std::vector<SvgPlacedChar> SvgTextLayout::Finish() {
  while (!chars.empty() && chars.back().code == U' ' && !chars.back().preserved) chars.pop_back();
  std::vector<SvgPlacedChar> placed;
  x = y = 0;
  for (std::size_t from = 0, to; from < chars.size(); from = to) {
    for (to = from + 1; to < chars.size() && chars[to].path == chars[from].path;) ++to;
    if (chars[from].path < 0)
      Place(placed, from, to);
    else
      PlaceOnPath(placed, from, to);
  }
  return placed;
}

// Characters on a straight baseline: each absolute x or y begins a chunk,
// which its first character's anchor moves as a whole.
void SvgTextLayout::Place(std::vector<SvgPlacedChar>& placed, std::size_t from, std::size_t to) {
  std::size_t chunk = placed.size();
  double first = 0, a = 0, b = 0;
  SvgAnchor anchor = SvgAnchor::Start;
  auto anchorChunk = [&] {
    const double shift = AnchorShift(anchor, first, a, b);
    for (std::size_t i = chunk; i < placed.size(); ++i) placed[i].x += shift;
  };
  for (std::size_t k = from; k < to; ++k) {
    const Char& c = chars[k];
    if (k == from || c.hasX || c.hasY) {
      anchorChunk();
      chunk = placed.size();
      anchor = c.anchor;
      if (c.hasX) x = c.x;
      if (c.hasY) y = c.y;
      first = a = b = x + c.dx;
    }
    x += c.dx;
    y += c.dy;
    placed.push_back({c.code, c.style, x, y, c.rotate});
    a = std::min(a, x);
    b = std::max(b, x + c.advance);
    x += c.advance;
  }
  anchorChunk();
}

// Characters along a path: each at its advance along it, turned to the path's
// direction where its middle falls; x is a new offset along the path, dx moves
// along it and dy across; a character whose middle is off the path is not
// drawn. The text goes on from where the path's characters end.
void SvgTextLayout::PlaceOnPath(std::vector<SvgPlacedChar>& placed, std::size_t from,
                                std::size_t to) {
  const Path& p = paths[static_cast<std::size_t>(chars[from].path)];
  std::vector<std::pair<double, double>> at;  // along, across
  double along = p.start, across = 0;
  double a = std::numeric_limits<double>::infinity(), b = -a;
  for (std::size_t k = from; k < to; ++k) {
    const Char& c = chars[k];
    if (c.hasX) along = c.x;
    along += c.dx;
    across += c.dy;
    at.push_back({along, across});
    a = std::min(a, along);
    b = std::max(b, along + c.advance);
    along += c.advance;
  }
  const double shift = AnchorShift(chars[from].anchor, at.front().first, a, b);
  for (std::size_t k = from; k < to; ++k) {
    const Char& c = chars[k];
    const double middle = at[k - from].first + shift + c.advance / 2;
    if (middle < 0 || middle > p.length) continue;
    SvgPoint m{0, 0};
    double angle = 0;
    PointAt(p.pieces, middle, m, angle);
    const double cs = std::cos(angle), sn = std::sin(angle), off = at[k - from].second;
    placed.push_back({c.code, c.style, m.x - c.advance / 2 * cs - off * sn,
                      m.y - c.advance / 2 * sn + off * cs, angle * 180 / M_PI + c.rotate});
  }
  SvgPoint end{x, y};
  double angle = 0;
  PointAt(p.pieces, std::clamp(along + shift, 0.0, p.length), end, angle);
  x = end.x;
  y = end.y;
}
