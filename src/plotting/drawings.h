#pragma once
// Drawing sources, replayed element by element into a plotter in millimetres.
//
// Protocol: after construction (or Rewind) a drawing holds its first element;
// replay it with >>, advance with ++, and go on until ++ answers 0.

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>

#include "hpgl/hpgl.h"
#include "plotting/geometry.h"
#include "plotting/heldelements.h"
#include "plotting/placement.h"
#include "plotting/replaypause.h"

class Plotter;

class Drawing {
 public:
  // Opens the file for reading; a file that cannot be opened gives an empty
  // drawing. An input that cannot be read twice (a pipe, a FIFO, /dev/stdin) is
  // read once into a spool here (platform/spooled_input.h), so that Rewind works.
  explicit Drawing(const char* name);
  // Takes over a file opened by the caller, buffered as the caller set it up.
  explicit Drawing(std::FILE* opened);
  virtual ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  // Back to the first element; answers what ++ answered for it.
  virtual int Rewind();
  // Replays the current element.
  virtual Drawing& operator>>(Plotter& p) = 0;
  // Replays the current element, or what is left of it after the last call, and
  // stops between two of its parts once `pause` asks for it: true when the element
  // is replayed to its end. A drawing whose elements are short replays them whole.
  virtual bool Replay(Plotter& p, ReplayPause& pause) {
    (void)pause;
    *this >> p;
    return true;
  }
  // Moves to the next element; 0 when there is none.
  virtual int operator++() = 0;
  // Takes the paper the drawing is placed on.
  virtual Drawing& operator<<(const Paper&) { return *this; }
  // How far the replay since the last Rewind has come, 0 to 1, for a progress
  // shown while it goes on; -1 when the drawing cannot tell.
  virtual double Share() const { return -1; }

  // False when the file could not be opened; Error() then tells why (an errno value).
  bool IsOpen() const { return file != nullptr; }
  int Error() const { return error; }
  // Nonzero (an errno value) once reading failed, while spooling or at any
  // element since: the drawing then ended early, not at the end of its file.
  int ReadError() const { return readError; }

 protected:
  // A drawing that reads no file of its own (one held in memory).
  Drawing() : file(nullptr) {}
  // At the end of the file: notes a read error that ended it there.
  void NoteEnd();

  std::FILE* file;
  int error = 0;
  int readError = 0;

 private:
  std::unique_ptr<char[]> readBuffer;  // the file's, when this drawing opened it
};

// An HPGL file read through the interpreter, one instruction per element. The
// interpreter's state is process-wide: only one DrawingHPGL may be read at a time.
// n / 40.0 to the bit for every n of 32 bits and a little beyond (each one
// compared once), from whole fortieths and a table of the fractions: a division
// per coordinate kept the divider, which square roots share, busy on every point.
// A whole part of one or more leaves a rounding far from the table's own error
// (a fortieth's binary fraction repeats 0011, so never nears a tie); the sign
// goes on last, as division keeps it symmetric.
inline double Fortieths(long n) {
  static constexpr auto kFractions = [] {
    std::array<double, 40> f{};
    for (int b = 0; b < 40; ++b) f[b] = b / 40.0;
    return f;
  }();
  const unsigned long u = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  const double q = static_cast<double>(u / 40) + kFractions[u % 40];
  return n < 0 ? -q : q;
}

class DrawingHPGL : public Drawing {
 public:
  // HPGL units per millimetre.
  static constexpr double kUnitsPerMm = 40;

  // center: the point of the sheet, in mm, that the interpreter's (0, 0) falls on.
  DrawingHPGL(const char* name, const Coord& center);
  DrawingHPGL(std::FILE* opened, const Coord& center);

  int Rewind() override;
  DrawingHPGL& operator>>(Plotter& p) override;
  // One instruction can hold millions of points (one PD): it stops between records.
  bool Replay(Plotter& p, ReplayPause& pause) override;
  int operator++() override;
  // Centres the drawing on the whole sheet (margins not counted).
  DrawingHPGL& operator<<(const Paper& paper) override;

  // What a drawing read once may keep: a few bytes a point, so about two
  // million points (a 25 MB export). All but one block of it is kept on disk
  // (HeldElements), so this bounds the temporary file, not the memory.
  static constexpr std::size_t kHeldBytes = std::size_t{8} << 20;
  // Keeps what the drawing draws in the reading that the next Rewind begins, up
  // to maxBytes, so that when it reads to the end every later Rewind replays it
  // from what it kept instead of reading the file again. A reading past maxBytes, or
  // one begun again before its end, lets go of what it kept.
  void Hold(std::size_t maxBytes) { holdBytes = maxBytes; }
  // How much of what it holds stays in memory (HeldElements' block); the rest
  // goes to a temporary file. Small in tests, so that a short drawing spills.
  std::size_t heldBlock = HeldElements::kBlockBytes;
  // Reads the drawing from its first element to its end (or its break-off) and
  // answers the extent of what it draws in whole plotter units, as a
  // MeasuringPlotter takes it (UnitExtent), with holdBytes as Hold takes them;
  // the drawing then stands at its end. For the classic reading.
  Extent ReadUnits(std::size_t holdBytes);
  // True once the drawing is replayed from what it kept.
  bool Held() const { return complete; }

  // Reads the drawing for this paper as it is placed now: the extended reading
  // spaces solid fills by the pen's width on it, leaves out fill lines that
  // cannot reach it and turns the drawing within it. A drawing read for another
  // is read again from its first element.
  void ReadFor(const Paper& paper);
  // The sheet of the reading (MeasureUnits gives one for measuring).
  HpglSheet sheet;

  // The point on the paper of a record's plotter units, truncated to whole units.
  // The extended reading places a drawing by its points as read: scaled up, a
  // whole unit may be more than a step on the paper, and the strokes of a solid
  // fill closer; and units truncated twice, to units and then to steps, land on
  // the steps' edges, where rounding moves every other line a step.
  Coord At(double x, double y) const;

  // Millimetres from plotter units, one unit (1/40 mm) up and right of Center;
  // a placed drawing (Place, in placement.h) follows its layout instead.
  double scalex(double x) const {
    if (layout.Active()) return layout.X(x);
    return (x + 1) / kUnitsPerMm + Center.x;
  }
  double scaley(double y) const {
    if (layout.Active()) return layout.Y(y);
    return (y + 1) / kUnitsPerMm + Center.y;
  }
  // scalex and scaley at once, to the same bits.
  Coord OnPaper(double x, double y) const {
    if (layout.Active()) return layout.At(x, y);
    return ToCoord((Lanes(x, y) + 1) / kUnitsPerMm + Lanes(Center));
  }
  // The same for whole units, which the centre rule takes without a division.
  Coord OnPaper(long x, long y) const {
    if (layout.Active()) return layout.At(static_cast<double>(x), static_cast<double>(y));
    return Coord(Fortieths(x + 1) + Center.x, Fortieths(y + 1) + Center.y);
  }

  Coord Center;
  Layout layout;

 private:
  void Keep(int answer);

  std::size_t holdBytes = 0;
  std::unique_ptr<HeldElements> held;  // while the drawing is read, and once complete
  UnitExtent* measured = nullptr;      // while MeasureUnits reads
  bool complete = false;
  std::optional<HeldElements::Cursor> cursor;  // from the first Rewind once complete
  int firstAnswer = 0;                         // what the first ++ answered
  bool fine = false;  // the points as read, not truncated to whole units
  std::size_t part = 0;  // where a paused replay of the current instruction goes on
};

// The context handed through the interpreter's replay to the drawing's callbacks.
struct p_n_d {
  Plotter* plotter;
  DrawingHPGL* drawing;
};

// A .647 file (CM-6470 commands in steps of 1/20 mm), one command per element.
class Drawing6470 : public Drawing {
 public:
  // Longest command text, its NUL included: a command this long ends the drawing.
  static constexpr int kText = 150;
  static constexpr int kArg = 20;
  static constexpr int kArgs = 20;

  explicit Drawing6470(const char* name);
  explicit Drawing6470(std::FILE* opened);

  int Rewind() override;
  Drawing6470& operator>>(Plotter& p) override;
  int operator++() override;
  // The line (from 1) of a command of kText characters or more, which ended the
  // drawing there; 0 when none did.
  long OverlongLine() const { return overlongLine; }

  double scalex(long x) const { return x / 20.0; }
  double scaley(long y) const { return y / 20.0; }

 private:
  void Start();
  int Read();
  void Split(char* text);

  char buf[kText];
  char cmd[3];
  char lastarg[kArg];
  char carg[kArg];
  short repeat;
  const char* args[kArgs];
  char* ptr;
  long line = 1;  // of the file, where the reading stands
  long overlongLine = 0;
};

namespace drawings {
// The decimal number at the start of s (leading blanks and a sign allowed, 0 when
// there is none), read modulo 2^32, answered as its low 16 bits.
short atoi(const char* s);
// The same number held in 32 bits; values beyond that range give the nearest bound.
long atol32(const char* s);
}  // namespace drawings
