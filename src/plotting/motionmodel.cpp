#include "plotting/motionmodel.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Key {
  const char* name;
  double MotionParams::*value;  // null for the buffer, an integer
  // What a plotter can have, far beyond any real one either way, so that no time
  // of the model overflows: besides 0 where allowed, lo to hi.
  bool zero;
  double lo, hi;
};

const Key kKeys[] = {
    {"down", &MotionParams::downSpeed, false, 0.01, 1e5},
    {"up", &MotionParams::upSpeed, false, 0.01, 1e5},
    {"accel", &MotionParams::accel, true, 0.01, 1e9},
    {"lift", &MotionParams::lift, true, 0, 3600},
    {"drop", &MotionParams::drop, true, 0, 3600},
    {"pen", &MotionParams::penChange, true, 0, 3600},
    // The longest buffer the model keeps track of; a real plotter holds a few lines.
    {"buffer", nullptr, true, 0, 64},
};

// One "key=value" word; false when it is not understood, with what a known key
// takes in *range.
bool ReadWord(std::string_view word, MotionParams* p, MotionParse* range) {
  size_t eq = word.find('=');
  if (eq == std::string_view::npos || eq + 1 == word.size()) return false;
  std::string_view name = word.substr(0, eq);
  for (const Key& k : kKeys) {
    if (name != k.name) continue;
    range->key = k.name;
    range->zero = k.zero;
    range->lo = k.lo;
    range->hi = k.hi;
    range->whole = !k.value;
  }
  std::string value(word.substr(eq + 1));
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(value.c_str(), &end);
  if (errno || *end || !std::isfinite(v) || v < 0) return false;
  for (const Key& k : kKeys) {
    if (name != k.name) continue;
    if (!(v == 0 && k.zero) && (v < k.lo || v > k.hi)) return false;
    if (!k.value) {
      if (v != std::floor(v)) return false;
      p->buffer = static_cast<int>(v);
      return true;
    }
    p->*k.value = v;
    return true;
  }
  return false;
}

bool IsSeparator(char c) { return c == ' ' || c == ','; }

// "%ld"-form integers separated by spaces or commas, as the plotter reads them;
// false on anything else or on more than max numbers.
bool Numbers(std::string_view text, long* out, int max, int* count) {
  constexpr int kMaxDigits = 9;  // any coordinate, and no overflow
  *count = 0;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i == text.size()) return true;
    // Checked only once another number begins, so separators after the last one do no harm.
    if (*count == max) return false;
    bool negative = text[i] == '-';
    if (negative) ++i;
    int digits = 0;
    long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (++digits > kMaxDigits) return false;
      v = v * 10 + (text[i++] - '0');
    }
    // Rejects a lone "-", which has no digits, and "12x" or "1-2", where a number ends without a
    // separator.
    if (digits == 0 || (i < text.size() && !IsSeparator(text[i]))) return false;
    out[(*count)++] = negative ? -v : v;
  }
}

long Clamp(long v, long hi) { return v < 0 ? 0 : v > hi ? hi : v; }

}  // namespace

MotionParse ParseMotion(const char* text, MotionParams* params) {
  MotionParams p = *params;
  std::string_view rest(text);
  for (;;) {
    size_t comma = rest.find(',');
    std::string_view word = rest.substr(0, comma);
    MotionParse failed;
    if (!ReadWord(word, &p, &failed)) {
      failed.ok = false;
      failed.word = std::string(word);
      return failed;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  *params = p;
  return {};
}

std::string FormatMotion(const MotionParams& p) {
  char text[200];
  std::snprintf(text, sizeof text, "down=%g,up=%g,accel=%g,lift=%g,drop=%g,pen=%g,buffer=%d",
                p.downSpeed, p.upSpeed, p.accel, p.lift, p.drop, p.penChange, p.buffer);
  return text;
}

double MotionModel::MoveSeconds(double mm, double speed) const {
  if (mm <= 0) return 0;
  const double a = params.accel;
  if (a <= 0) return mm / speed;
  // Speeding up to the top speed and slowing down again take v^2 / a together.
  if (mm >= speed * speed / a) return mm / speed + speed / a;
  // Too short to reach top speed: half the way speeds up, the other half slows down. With accel
  // 100, 0.25 mm takes 2 * sqrt(0.0025) = 0.1 s.
  return 2 * std::sqrt(mm / a);
}

double MotionModel::Line(std::string_view line) {
  double seconds = 0;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find(';', start);
    if (end == std::string_view::npos) end = line.size();
    std::string_view cmd = line.substr(start, end - start);
    start = end + 1;
    if (cmd.empty()) continue;
    // "DA1 2#3 4": the mnemonic holds for each part after a "#".
    size_t hash = cmd.find('#');
    std::string_view mnemonic = cmd.substr(0, cmd.size() < 2 ? cmd.size() : 2);
    // In "DA1 2#3 4" hash is 5, so 3 characters, "1 2", are taken. Without a "#", npos less the
    // mnemonic's size still reaches past the end, and substr stops there.
    seconds += Command(mnemonic, cmd.substr(mnemonic.size(), hash - mnemonic.size()));
    while (hash != std::string_view::npos) {
      size_t next = cmd.find('#', hash + 1);
      seconds += Command(mnemonic, cmd.substr(hash + 1, next == std::string_view::npos
                                                            ? std::string_view::npos
                                                            : next - hash - 1));
      hash = next;
    }
  }
  totals.seconds += seconds;
  return seconds;
}

double MotionModel::Command(std::string_view mnemonic, std::string_view args) {
  if (mnemonic == "MA" || mnemonic == "DA") {
    long v[2];
    int n = 0;
    if (!Numbers(args, v, 2, &n) || n != 2) return 0;
    return MoveTo(Clamp(v[0], kReachX), Clamp(v[1], kReachY), mnemonic[0] == 'D');
  }
  if (mnemonic == "SP") {
    long v[1];
    int n = 0;
    if (!Numbers(args, v, 1, &n) || n != 1 || v[0] < 0 || v[0] > kPens) return 0;
    // Counted even when that pen is already held; ChangePen counts the real changes.
    ++totals.selections;
    return Lift() + ChangePen(static_cast<int>(v[0]));
  }
  if ((mnemonic == "PS" || mnemonic == "SO" || mnemonic == "PK") && args.empty()) {
    // The pen is lifted before it is put away; MoveTo then finds it up, so the lift is timed and
    // counted once.
    double s = Lift();
    if (mnemonic != "SO") s += ChangePen(0);
    return s + MoveTo(0, 0, false);
  }
  return 0;
}

double MotionModel::MoveTo(long tx, long ty, bool draw) {
  double s = draw ? 0 : Lift();
  if (draw && !down) {
    down = true;
    ++totals.drops;
    s += params.drop;
  }
  const double mm = std::hypot(static_cast<double>(tx - x), static_cast<double>(ty - y)) * kStepMm;
  (draw ? totals.downMm : totals.upMm) += mm;
  // Must come before x and y are updated, as they still hold the start of the stroke. A draw to
  // the same point is reported too, as a dot.
  if (draw && onStroke) onStroke(pen, x, y, tx, ty);
  x = tx;
  y = ty;
  return s + MoveSeconds(mm, draw ? params.downSpeed : params.upSpeed);
}

double MotionModel::Lift() {
  if (!down) return 0;
  down = false;
  ++totals.lifts;
  return params.lift;
}

double MotionModel::ChangePen(int to) {
  if (to == pen) return 0;
  pen = to;
  ++totals.penChanges;
  return params.penChange;
}
