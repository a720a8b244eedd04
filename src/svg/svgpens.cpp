/*
 * Chooses pens for polylines from colours, layer labels and a choice typed by the user.
 * ParsePenChoice turns that text into an SvgPenChoice, and ApplyPenChoice then rewrites the
 * content's polylines by it, noting the items that matched nothing. Pens count from 1 in texts and
 * from 0 inside, so the parsers take one off and the notices add it back.
 */
#include "svg/svgpens.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <string_view>

#include "platform/l10n.h"
#include "plotting/pen_colours.h"
#include "svg/svgcontent.h"

namespace {

// Beyond any plotter's stock of pens: a larger number is taken for no pen number.
constexpr long kMaxPen = 255;

}  // namespace

// Compares squared distances in RGB, which order the same as the distances themselves. On a tie
// the lower pen stays, as only a strictly smaller distance replaces it.
unsigned NearestPen(int rgb) {
  const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
  unsigned best = 0;
  long bestDistance = -1;
  for (unsigned i = 0; i < sizeof kPenColours / sizeof kPenColours[0]; ++i) {
    const PenRgb& p = kPenColours[i];
    const long dr = r - p.r, dg = g - p.g, db = b - p.b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int PenOfLayer(const std::string& label) {
  const char* p = label.c_str();
  while (*p == ' ') ++p;
  if (strncasecmp(p, "pen", 3) == 0) {
    p += 3;
    while (*p == ' ') ++p;
  }
  // strtol would also take a sign or leading blanks of other kinds; this lets only a digit
  // through.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
  char* end;
  const long n = std::strtol(p, &end, 10);
  if (n < 1 || n > kMaxPen) return -1;
  // The number must stand by itself: "2 red" and "2-red" name pen 2, "2nd" or "20x30" none.
  if (*end && !(*end == ' ' || *end == '-' || *end == ':' || *end == ',' || *end == '.'))
    return -1;
  return static_cast<int>(n - 1);
}

int ParseColour(const std::string& text, int otherwise) {
  const std::size_t n = text.size();
  if ((n != 4 && n != 7) || text[0] != '#') return otherwise;
  for (std::size_t i = 1; i < n; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return otherwise;
  const int v = static_cast<int>(std::strtol(text.c_str() + 1, nullptr, 16));
  if (n == 7) return v;
  const int r = (v >> 8) & 0xf, g = (v >> 4) & 0xf, b = v & 0xf;
  // Times 17 doubles a hexadecimal digit, f (15) to ff (255), so "#f80" gives 0xff8800.
  return (r * 17) << 16 | (g * 17) << 8 | b * 17;
}

namespace {

bool PenNumber(std::string_view text, unsigned& pen) {
  // Three digits are enough for kMaxPen and keep n from overflowing.
  if (text.empty() || text.size() > 3) return false;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxPen) return false;
  pen = static_cast<unsigned>(n - 1);
  return true;
}

}  // namespace

bool ParsePenChoice(const char* text, SvgPenChoice& choice) {
  // Filled apart from `choice`, which is assigned only once the whole text has been read.
  SvgPenChoice c;
  bool only = false;
  std::string_view rest(text ? text : "");
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Recognised once; after it each item is a pen or a label, so a layer labelled with a plain
    // number from 1 to 255 is taken for a pen here.
    if (!only && item.substr(0, 5) == "only=") {
      only = true;
      item.remove_prefix(5);
    }
    if (item.empty()) return false;
    unsigned pen;
    if (only) {
      if (PenNumber(item, pen))
        c.onlyPens.push_back(pen);
      else
        c.onlyLayers.emplace_back(item);
      continue;
    }
    // The last equals sign parts the pen from the key, so a label may hold one itself: "a=b=2"
    // gives layer "a=b" pen 2.
    const std::size_t eq = item.rfind('=');
    if (eq == std::string_view::npos || eq == 0 || !PenNumber(item.substr(eq + 1), pen)) return false;
    const std::string key(item.substr(0, eq));
    if (key[0] == '#') {
      const int rgb = ParseColour(key, -1);
      if (rgb < 0) return false;
      c.colours.push_back({rgb, pen});
    } else {
      c.layers.push_back({key, pen});
    }
  }
  if (c.Empty()) return false;
  choice = std::move(c);
  return true;
}

namespace {

// Which items of a choice met an element: one that met none is a typing
// error or another drawing's, and leaves the drawing as it was without a word.
struct ChoiceUse {
  std::vector<bool> colours, layers, onlyPens, onlyLayers;
  explicit ChoiceUse(const SvgPenChoice& c)
      : colours(c.colours.size()), layers(c.layers.size()), onlyPens(c.onlyPens.size()),
        onlyLayers(c.onlyLayers.size()) {}
};

// Runs through all the items without stopping at the first match, so that each one met is marked
// as used, and a `match` that sets the pen leaves the last one's.
template <typename T, typename Match>
bool Mark(const std::vector<T>& items, std::vector<bool>& used, Match match) {
  bool any = false;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (match(items[i])) used[i] = true, any = true;
  return any;
}

void NoteUnused(const SvgPenChoice& choice, const ChoiceUse& use, SvgContent& content) {
  for (std::size_t i = 0; i < choice.colours.size(); ++i) {
    if (use.colours[i]) continue;
    // Room for "#", six digits and the closing null; the mask below keeps it to six.
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "#%06x", static_cast<unsigned>(choice.colours[i].rgb) & 0xffffffu);
    content.Note(N_("в чертеже нет цвета или слоя: "), rgb);
  }
  for (std::size_t i = 0; i < choice.layers.size(); ++i)
    if (!use.layers[i]) content.Note(N_("в чертеже нет цвета или слоя: "), choice.layers[i].label);
  for (std::size_t i = 0; i < choice.onlyLayers.size(); ++i)
    if (!use.onlyLayers[i]) content.Note(N_("в чертеже нет цвета или слоя: "), choice.onlyLayers[i]);
  for (std::size_t i = 0; i < choice.onlyPens.size(); ++i)
    if (!use.onlyPens[i]) content.Note(N_("в чертеже нет пера: "), std::to_string(choice.onlyPens[i] + 1));
}

}  // namespace

void ApplyPenChoice(const SvgPenChoice& choice, SvgContent& content) {
  if (choice.Empty()) return;
  ChoiceUse use(choice);
  std::vector<SvgPoint> points;
  std::vector<SvgLine> lines;
  for (std::size_t i = 0; i < content.lines.size(); ++i) {
    SvgLine line = content.lines[i];
    const std::string* label = line.layer >= 0 ? &content.layers[line.layer] : nullptr;
    // The last item that matches gives the pen.
    const bool byLayer = Mark(choice.layers, use.layers, [&](const SvgPenChoice::ByLayer& l) {
      return label && *label == l.label && (line.pen = l.pen, true);
    });
    // Colours count only where no layer item matched, so a colour met solely on such layers is
    // noted as unused.
    if (!byLayer) {
      Mark(choice.colours, use.colours, [&](const SvgPenChoice::ByColour& k) {
        return line.rgb == k.rgb && (line.pen = k.pen, true);
      });
    }
    // The pen compared is the one just given, not the one read: "#ff0000=2,only=2" keeps red
    // lines. The single | evaluates both sides, where || would leave a listed layer unmarked once
    // its pen had matched.
    const bool listed =
        Mark(choice.onlyPens, use.onlyPens, [&](unsigned pen) { return line.pen == pen; }) |
        Mark(choice.onlyLayers, use.onlyLayers, [&](const std::string& l) { return label && *label == l; });
    if (!listed && !(choice.onlyPens.empty() && choice.onlyLayers.empty())) continue;
    // Points are copied along with their line because a polyline ends where the next one begins;
    // dropping a line alone would hand its points to the one before.
    const std::size_t first = points.size();
    points.insert(points.end(), content.points.begin() + static_cast<long>(line.first),
                  content.points.begin() + static_cast<long>(content.End(i)));
    line.first = first;
    lines.push_back(line);
  }
  // Replaced only after the loop, since End(i) reads the old lines and points throughout.
  content.points = std::move(points);
  content.lines = std::move(lines);
  NoteUnused(choice, use, content);
}
