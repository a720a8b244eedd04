#pragma once

#include <cstdint>

#include "plotting/drawingkind.h"
#include "plotting/geometry.h"
#include "plotting/motionmodel.h"
#include "plotting/placement.h"
#include "svg/svgpens.h"

// Settings of the serial line to the plotter, with the short text form that the
// command line accepts and the verbose line shows: "COM2:9600,7,e,1".
struct SerialParams {
  enum Parity : uint16_t { None = 0, Even = 1, Odd = 2 };

  uint16_t Port = 0;  // 0 is COM1
  uint16_t BaudRate = 0;
  uint16_t ByteSize = 0;
  uint16_t StopBits = 0;
  Parity Par = None;
  int16_t CkSum = 0;  // carried along and shown; nothing sends a checksum

  SerialParams() = default;
  // Note the order: parity before stop bits, unlike the fields.
  SerialParams(uint16_t port, uint16_t baud, uint16_t size, Parity parity, uint16_t stop,
               int16_t sum)
      : Port(port), BaudRate(baud), ByteSize(size), StopBits(stop), Par(parity), CkSum(sum) {}

  // Parses "[com]port[(,|:)speed[,size[,parity[,stop]]]]". An empty field keeps its
  // value. 1 when the whole text was accepted, 0 when rejected; each value is stored
  // before it is checked, so a rejected text may have been applied in part.
  int operator=(const char* text);

  // False when a number in the text does not fit its 16-bit field (the port's
  // number less one, the speed, the data bits, the stop bits outside -32768 to
  // 65535), or is negative, which operator= would wrap into another value:
  // "65537" into COM1, "-1" into port 65534.
  static bool NumbersFit(const char* text);

  // The text form, in a buffer shared by all SerialParams: valid until the next
  // conversion of any of them.
  operator const char*() const;

  char ParityChar() const { return Par == None ? 'n' : Par == Even ? 'e' : 'o'; }

 private:
  // "COM" c ":" and three numbers of up to six characters, c, three separators.
  static char buf[32];
};

// Everything one run of plotline needs: the sheet, the line, the drawing's name
// and how the output goes.
struct DriverState {
  // From the command line; the output reads them here, nowhere else.
  struct Options {
    bool quiet = false;   // -q: no progress on the console, no keys while plotting
    bool fossil = false;  // -F: the system's serial driver instead of the built-in one
    Placement placement = Placement::Centre;  // -a: where an HPGL drawing lands
    bool progress = false;    // -v: percent and time left on the console line
    unsigned long from = 1;   // -r: the line of the command stream to begin with
    MotionParams motion;      // -M: the plotter's mechanics, for the time it takes
    bool optimise = false;    // -O: strokes reordered for less pen-up travel
    double tolerance = 0;     // -T: mm the strokes may move when -O simplifies them
    DrawingKind kind = DrawingKind::HPGL;  // what the input file holds
    SvgPenChoice pens;        // -P: an SVG drawing's pens and what of it is drawn
  };

  Paper paper;
  SerialParams sio;
  char* filename = nullptr;  // a heap copy owned by the state, or null
  Options options;

  DriverState(const Paper& p, const SerialParams& s, const char* name = nullptr);
  DriverState(const DriverState& other);
  DriverState& operator=(const DriverState& other);
  ~DriverState();

  // Stores a fresh copy of name (none when name is null or the copy fails).
  DriverState& operator=(const char* name);

  operator const Paper&() const { return paper; }
  // The settings themselves, so that a text can be assigned to them in place.
  operator SerialParams&() { return sio; }
  operator const SerialParams&() const { return sio; }
  operator const char*() const { return filename; }
};
