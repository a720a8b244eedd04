/*
 * Maps between baud rates and termios speed codes by scanning one table, which both directions
 * share.
 */
#include "platform/line_speed.h"

namespace {

struct Speed {
  long baud;
  speed_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

long Distance(long a, long b) { return a > b ? a - b : b - a; }

}  // namespace

speed_t NearestSpeed(long baud) {
  const Speed* best = &kSpeeds[0];
  for (const Speed& s : kSpeeds) {
    // The strict comparison keeps the earlier, slower entry on a tie: 250 lies 50 from both 200
    // and 300 and gives B200. Rates outside the table get its first or last entry.
    if (Distance(s.baud, baud) < Distance(best->baud, baud)) best = &s;
  }
  return best->code;
}

long SpeedInBaud(speed_t code) {
  for (const Speed& s : kSpeeds) {
    if (s.code == code) return s.baud;
  }
  return 0;
}
