#include "plotting/serialstream6470.h"

#include <cstring>

SerialStream6470::SerialStream6470(const SerialParams& settings, std::unique_ptr<SerialPort> p)
    : ptr(status), noWait(0), port(std::move(p)) {
  last[0] = 0;
  DropStatus();
  port->Open(settings);
}

void SerialStream6470::DropStatus() {
  std::memset(status, 0, sizeof status);
  ptr = status;
}

// A status line is at most four characters and its CR: a fifth character that is
// not a CR, or anything after it, throws the status away.
SerialStream6470::operator int() {
  int c = port->GetByte();
  if (c != -1) {
    if (ptr - status < 5) {
      *ptr = static_cast<char>(c);
      if (c == '\r') {
        ptr[1] = 0;
        ptr = status;  // the completed line stays until the next character
      } else {
        *++ptr = 0;
      }
    } else {
      DropStatus();
    }
  }
  if (std::strcmp(status, "RRRR\r") == 0) Send(nullptr);
  return std::strcmp(status, "TTTT\r") == 0 || noWait ? 1 : 0;
}

int SerialStream6470::Send(const char* line) {
  DropStatus();
  if (line) {
    if (line != last) {
      std::strncpy(last, line, kLast - 1);
      last[kLast - 1] = 0;
    }
    port->PutByte('\n');
    for (const char* s = last; *s; ++s) port->PutByte(static_cast<unsigned char>(*s));
    port->PutByte('\n');
  } else if (last[0]) {
    Send(last);
  }
  return *this;
}

int SerialStream6470::Failed() { return port->Failed(); }
