#pragma once

#include <cstdint>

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
