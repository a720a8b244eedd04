#include "plotting/drawings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "hpgl/hpgl.h"
#include "platform/spooled_input.h"
#include "plotting/plotters.h"

namespace {

// Input is read a byte at a time; a large buffer keeps that cheap.
constexpr std::size_t kReadBuffer = 1 << 16;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Toward zero into 32 bits; out-of-range values stay out of range, on the bound.
long Truncate(double v) {
  if (v >= 2147483647.0) return 2147483647L;
  if (v <= -2147483648.0) return -2147483647L - 1;
  if (v != v) return 0;
  return static_cast<long>(v);
}

// Source pens count from 1, the plotter's from 0; pen 0 (none) becomes 65535.
unsigned PlotterPen(int pen) { return static_cast<std::uint16_t>(pen - 1); }

// Within the 32-bit range of Truncate, not truncated.
double Bounded(double v) {
  if (v != v) return 0;
  return std::clamp(v, -2147483648.0, 2147483647.0);
}

bool SameSheet(const HpglSheet& a, const HpglSheet& b) {
  auto same = [](const HPGL_Pt& p, const HPGL_Pt& q) { return p.x == q.x && p.y == q.y; };
  return a.units_per_mm == b.units_per_mm && a.measuring == b.measuring &&
         a.bounded == b.bounded && same(a.lo, b.lo) && same(a.hi, b.hi) && same(a.page, b.page);
}

Coord scale(const p_n_d* c, double x, double y) { return c->drawing->At(x, y); }

void MoveTo(void* arg, double x, double y) {
  auto* c = static_cast<p_n_d*>(arg);
  c->plotter->MoveTo(scale(c, x, y));
}

void LineTo(void* arg, double x, double y) {
  auto* c = static_cast<p_n_d*>(arg);
  c->plotter->LineTo(scale(c, x, y));
}

// A dot is a stroke of 2 plotter units centred on the point.
void PlotAt(void* arg, double x, double y) {
  auto* c = static_cast<p_n_d*>(arg);
  c->plotter->MoveTo(scale(c, x - 1, y));
  c->plotter->LineTo(scale(c, x + 1, y));
}

void SetPen(void* arg, int pen) { static_cast<p_n_d*>(arg)->plotter->SelectPen(PlotterPen(pen)); }

// The calls of the interpreter's buffer in the whole units the callbacks above
// make of them, into a store or a measure, or both.
struct Taking {
  HeldElements* held;
  UnitExtent* measured;

  void Move(int32_t x, int32_t y) {
    if (held) held->Move(x, y);
    if (measured) measured->Move(x, y);
  }
  void Draw(int32_t x, int32_t y) {
    if (held) held->Draw(x, y);
    if (measured) measured->Draw(x, y);
  }
};

void TakeMove(void* arg, double x, double y) {
  static_cast<Taking*>(arg)->Move(Truncate(x), Truncate(y));
}

void TakeDraw(void* arg, double x, double y) {
  static_cast<Taking*>(arg)->Draw(Truncate(x), Truncate(y));
}

void TakeDot(void* arg, double x, double y) {
  auto* taking = static_cast<Taking*>(arg);
  taking->Move(Truncate(x - 1), Truncate(y));
  taking->Draw(Truncate(x + 1), Truncate(y));
}

void TakePen(void* arg, int pen) {
  if (HeldElements* held = static_cast<Taking*>(arg)->held) held->Pen(pen);
}

// A held element replayed into a plotter as the callbacks above replay it.
struct HeldReplay {
  Plotter& plotter;
  const DrawingHPGL& drawing;

  void Move(int32_t x, int32_t y) { plotter.MoveTo(drawing.OnPaper(long{x}, long{y})); }
  void Draw(int32_t x, int32_t y) { plotter.LineTo(drawing.OnPaper(long{x}, long{y})); }
  void Pen(int pen) { plotter.SelectPen(PlotterPen(pen)); }
};

}  // namespace

Drawing::Drawing(const char* name) : file(nullptr) {
  SpooledInput input(name);
  if (int err = input.Error()) {
    error = err;
    if (input.FailedStep() == SpooledInput::Step::Read) readError = err;
    return;
  }
  file = fdopen(input.Descriptor(), "rb");
  if (!file) {
    error = errno ? errno : ENOENT;
    return;
  }
  input.Release();
  // glibc keeps its own block size (4 KB) for a buffer it is not handed.
  readBuffer = std::make_unique<char[]>(kReadBuffer);
  std::setvbuf(file, readBuffer.get(), _IOFBF, kReadBuffer);
}

void Drawing::NoteEnd() {
  // The interpreter reads nothing after the failed read, so errno still tells why.
  if (!readError && std::ferror(file)) readError = errno ? errno : EIO;
}

Drawing::Drawing(std::FILE* opened) : file(opened) {}

Drawing::~Drawing() {
  if (file) std::fclose(file);
}

int Drawing::Rewind() {
  if (file) std::rewind(file);
  return ++*this;
}

DrawingHPGL::DrawingHPGL(const char* name, const Coord& center) : Drawing(name), Center(center) {
  Rewind();
}

DrawingHPGL::DrawingHPGL(std::FILE* opened, const Coord& center) : Drawing(opened), Center(center) {
  Rewind();
}

int DrawingHPGL::Rewind() {
  if (Held()) {
    cursor.emplace(*held);
    return firstAnswer;
  }
  held.reset();
  if (holdBytes) held = std::make_unique<HeldElements>(holdBytes, heldBlock);
  holdBytes = 0;
  initialize_hpgl();
  set_hpgl_sheet(sheet);
  fine = hpgl_reading() == HpglReading::Extended;
  part = 0;
  return Drawing::Rewind();
}

Coord DrawingHPGL::At(double x, double y) const {
  if (fine) return OnPaper(Bounded(x), Bounded(y));
  return OnPaper(Truncate(x), Truncate(y));
}

// The working zone in plotter units, a unit wider each way: a point counts by the
// whole unit it truncates to. The page that RO turns within has its lower left
// corner on the drawing's origin: with the origin on the zone's corner it is the
// zone; on the sheet's centre it is as large as the sheet, as a plotter's own
// page, so that a turned page lands where the centre rule puts an unturned one.
// A fitted drawing is scaled whole, wherever it was turned to.
void DrawingHPGL::ReadFor(const Paper& paper) {
  const double x0 = paper.Left(), y0 = paper.Bottom();
  const double x1 = x0 + paper.Width(), y1 = y0 + paper.Height();
  HpglSheet s;
  s.bounded = true;
  if (layout.Active()) {
    s.units_per_mm = layout.UnitsPerMm();
    s.lo = {layout.UnitsX(x0), layout.UnitsY(y0)};
    s.hi = {layout.UnitsX(x1), layout.UnitsY(y1)};
    if (layout.Mode() == Placement::Corner) s.page = {s.hi.x - s.lo.x, s.hi.y - s.lo.y};
  } else {
    s.lo = {(x0 - Center.x) * kUnitsPerMm - 1, (y0 - Center.y) * kUnitsPerMm - 1};
    s.hi = {(x1 - Center.x) * kUnitsPerMm - 1, (y1 - Center.y) * kUnitsPerMm - 1};
    s.page = {paper.Size.x * kUnitsPerMm, paper.Size.y * kUnitsPerMm};
  }
  s.lo = {s.lo.x - 1, s.lo.y - 1};
  s.hi = {s.hi.x + 1, s.hi.y + 1};
  if (SameSheet(s, sheet)) return;
  sheet = s;
  if (hpgl_reading() == HpglReading::Extended) Rewind();
}

int DrawingHPGL::operator++() {
  part = 0;
  // Past the end until rewound, as a file is.
  if (Held()) {
    if (cursor && cursor->Next()) return 1;
    // What was held on disk and cannot be read back ends the drawing early.
    if (cursor && cursor->Error() && !readError) readError = cursor->Error();
    return 0;
  }
  if (!file) return 0;
  if (prepare_hpgl_cmd(file) != -1) {
    if (held || measured) Keep(1);
    return 1;
  }
  NoteEnd();
  if (held || measured) Keep(0);
  return 0;
}

Extent DrawingHPGL::ReadUnits(std::size_t holdBytes) {
  UnitExtent extent;
  measured = &extent;
  Hold(holdBytes);
  Rewind();
  while (++*this) {
  }
  measured = nullptr;
  return extent.Drawn();
}

// The element just read goes to the measure and into the store (an empty first
// one too: the first element is replayed even when the drawing has none); at the
// end of the drawing the store is complete, and replayed from then on.
void DrawingHPGL::Keep(int answer) {
  const bool first = held && held->Elements() == 0;
  if (first) firstAnswer = answer;
  Taking taking{held.get(), measured};
  if (answer || first || !held) play_cmd_buf(&taking, TakeMove, TakeDraw, TakeDot, TakePen);
  if (!held) return;
  if (answer || first) held->EndElement();
  if (held->Overflowed()) {
    held.reset();
  } else if (!answer) {
    complete = true;
  }
}

DrawingHPGL& DrawingHPGL::operator>>(Plotter& p) {
  if (Held()) {
    HeldReplay replay{p, *this};
    if (cursor) cursor->Replay(replay);
    return *this;
  }
  if (!file) return *this;
  p_n_d context = {&p, this};
  play_cmd_buf(&context, MoveTo, LineTo, PlotAt, SetPen);
  return *this;
}

bool DrawingHPGL::Replay(Plotter& p, ReplayPause& pause) {
  if (Held()) {
    HeldReplay replay{p, *this};
    return !cursor || cursor->ReplayPart(replay, [&pause] { return pause.Now(); });
  }
  if (!file) return true;
  p_n_d context = {&p, this};
  auto now = [](void* arg) { return static_cast<ReplayPause*>(arg)->Now(); };
  return play_cmd_buf_from(&part, &context, MoveTo, LineTo, PlotAt, SetPen, now, &pause) != 2;
}

DrawingHPGL& DrawingHPGL::operator<<(const Paper& paper) {
  Center = paper.Centre();
  layout.Take(paper);
  ReadFor(paper);
  return *this;
}

Drawing6470::Drawing6470(const char* name) : Drawing(name) { Start(); }

Drawing6470::Drawing6470(std::FILE* opened) : Drawing(opened) { Start(); }

void Drawing6470::Start() {
  repeat = 0;
  ptr = nullptr;
  cmd[0] = '\0';
  lastarg[0] = '\0';
  carg[0] = '\0';
  args[0] = nullptr;
  ++*this;
}

int Drawing6470::operator++() {
  if (!file) return 0;
  if (!Read()) {
    ptr = nullptr;
    return 0;
  }
  if (!IsLetter(buf[0]) || !IsLetter(buf[1])) {
    ptr = nullptr;
    return 1;
  }
  cmd[0] = Upper(buf[0]);
  cmd[1] = Upper(buf[1]);
  cmd[2] = '\0';
  Split(buf + 2);
  ptr = buf;
  return 1;
}

// One command's text into buf, up to its ";" or "#"; 0 at the end of the file or
// when the text reaches kText characters.
int Drawing6470::Read() {
  int n = 0;
  // Before the first mnemonic cmd is empty and a "#" has no letters to repeat.
  if (repeat && cmd[0]) {
    buf[n++] = cmd[0];
    buf[n++] = cmd[1];
  }
  for (;;) {
    int c = getc(file);
    if (c == EOF) {
      NoteEnd();
      return 0;
    }
    if (c == '\n') ++line;
    if (c < 0x20 || c > 0x7E) continue;
    if (c == ';' || c == '#') {
      repeat = c == '#';
      buf[n] = '\0';
      return 1;
    }
    buf[n++] = static_cast<char>(c);
    if (n == kText) {
      overlongLine = line;
      return 0;
    }
  }
}

int Drawing6470::Rewind() {
  line = 1;
  overlongLine = 0;
  return Drawing::Rewind();
}

// Cuts the argument text into args[1..]; "$" stands for the value before it.
// Arguments beyond the table are not stored, but still count for "$" and lastarg.
void Drawing6470::Split(char* text) {
  args[0] = cmd;
  int count = 1;
  const char* prev = nullptr;
  for (char* p = text; *p;) {
    if (*p == ' ' || *p == ',') {
      *p++ = '\0';
      continue;
    }
    char* start = p;
    while (*p && *p != ' ' && *p != ',') ++p;
    if (*p) *p++ = '\0';
    const char* value = start;
    if (*start == '$') {
      if (prev) {
        value = prev;
      } else {
        std::snprintf(carg, sizeof carg, "%s", lastarg);
        value = carg;
      }
    }
    if (count < kArgs - 1) args[count++] = value;
    prev = value;
  }
  args[count] = nullptr;
  std::snprintf(lastarg, sizeof lastarg, "%s", prev ? prev : cmd);
}

Drawing6470& Drawing6470::operator>>(Plotter& p) {
  if (!ptr) return *this;
  const char* x = args[1];
  const char* y = x ? args[2] : nullptr;
  if (cmd[0] == 'S' && cmd[1] == 'O') {
    p.MoveTo(Coord(0, 0));
  } else if (cmd[0] == 'S' && cmd[1] == 'P') {
    p.SelectPen(x ? PlotterPen(drawings::atoi(x)) : 0);
  } else if ((cmd[0] == 'M' || cmd[0] == 'D') && cmd[1] == 'A') {
    const long sx = x ? drawings::atol32(x) : 0, sy = y ? drawings::atol32(y) : 0;
    if (cmd[0] == 'M')
      p.MoveToSteps(sx, sy);
    else
      p.LineToSteps(sx, sy);
  }
  return *this;
}

namespace drawings {

namespace {
// Sign and digits after leading blanks; end points past the last digit.
struct Number {
  bool negative = false;
  const char* digits = nullptr;
};

Number Scan(const char* s) {
  while (IsBlank(*s)) ++s;
  Number n;
  if (*s == '-' || *s == '+') n.negative = *s++ == '-';
  n.digits = s;
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

short atoi(const char* s) {
  Number n = Scan(s);
  std::uint32_t v = 0;
  for (const char* d = n.digits; IsDigit(*d); ++d)
    v = v * 10 + static_cast<std::uint32_t>(*d - '0');
  if (n.negative) v = 0u - v;
  return static_cast<short>(static_cast<std::uint16_t>(v));
}

long atol32(const char* s) {
  Number n = Scan(s);
  // Magnitude capped just past the 32-bit range, so long digit strings cannot overflow.
  constexpr long long kCap = 2147483648LL;
  long long v = 0;
  for (const char* d = n.digits; IsDigit(*d); ++d)
    if ((v = v * 10 + (*d - '0')) > kCap) v = kCap;
  if (n.negative) return static_cast<long>(-v);
  return static_cast<long>(v > kCap - 1 ? kCap - 1 : v);
}

}  // namespace drawings
