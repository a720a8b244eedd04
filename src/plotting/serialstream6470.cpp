#include "plotting/serialstream6470.h"

#include <cstring>

SerialStream6470::SerialStream6470(const SerialParams& settings, std::unique_ptr<SerialPort> p)
    : ptr(status), noWait(0), port(std::move(p)) {
  last[0] = 0;
  held.reserve(16 * kLast);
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
  if (std::strcmp(status, "TTTT\r") != 0) return noWait ? 1 : 0;
  if (awaiting) ++confirmed;
  awaiting = false;
  if (held.empty()) return 1;
  SendHeld();
  return noWait ? 1 : 0;
}

int SerialStream6470::Send(const char* line) {
  if (!line) {
    DropStatus();
    if (last[0]) Transmit(last);
  } else if (awaiting && !noWait) {
    // The status is kept: it may be the reply to the line still unanswered.
    held.append(line);
    held.push_back('\0');
    ++heldLines;
  } else {
    Transmit(line);
  }
  return *this;
}

void SerialStream6470::Transmit(const char* line) {
  DropStatus();
  if (line != last) {
    std::strncpy(last, line, kLast - 1);
    last[kLast - 1] = 0;
  }
  port->PutByte('\n');
  for (const char* s = last; *s; ++s) port->PutByte(static_cast<unsigned char>(*s));
  port->PutByte('\n');
  awaiting = true;
}

void SerialStream6470::SendHeld() {
  size_t end = held.find('\0');
  Transmit(held.substr(0, end).c_str());
  held.erase(0, end + 1);
  --heldLines;
}

void SerialStream6470::NoWait(short n) {
  noWait = n;
  while (noWait && !held.empty()) SendHeld();
}

int SerialStream6470::DropHeld() {
  const int dropped = heldLines;
  held.clear();
  heldLines = 0;
  return dropped;
}

int SerialStream6470::Failed() { return port->Failed(); }
