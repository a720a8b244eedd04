#pragma once
// Line speeds of the terminal interface; used inside the platform layer only.

#include <termios.h>

// The standard speed nearest to baud: a divisor that gives an odd rate still gets
// the line going at the rate the other end most likely uses.
speed_t NearestSpeed(long baud);
// The speed in baud of a code; 0 for B0 or a code not in the table.
long SpeedInBaud(speed_t code);
