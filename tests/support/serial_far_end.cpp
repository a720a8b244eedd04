/*
 * Opens a pseudo-terminal pair and plays the device on its master side: settings go through the
 * held slave, while data is written and collected on the master. Serve takes only what has already
 * arrived, so a test calls it repeatedly while the program runs.
 */
#include "support/serial_far_end.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

SerialFarEnd::SerialFarEnd(bool raw) {
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
  device = ptsname(master);
  // Held open so that the line is up before the program opens it.
  held = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t;
  if (raw && held >= 0 && tcgetattr(held, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(held, TCSANOW, &t);
  }
}

SerialFarEnd::~SerialFarEnd() {
  if (held >= 0) close(held);
  if (master >= 0) close(master);
}

termios SerialFarEnd::Settings() const {
  termios t{};
  tcgetattr(held, &t);
  return t;
}

bool SerialFarEnd::Set(const termios& t) { return tcsetattr(held, TCSANOW, &t) == 0; }

void SerialFarEnd::Write(const std::string& s) {
  // A short or failed write leaves a mark in received, where the test can see it.
  if (write(master, s.data(), s.size()) != static_cast<ssize_t>(s.size())) {
    received += "[far end could not write]";
  }
}

void SerialFarEnd::Serve(bool answer) {
  char buf[4096];
  pollfd p = {master, POLLIN, 0};
  while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      received += buf[i];
      // Every second line feed earns a reply: "\nPU;\n" gets one. The count carries over between
      // calls and runs even when answer is false; an answerLimit of -1 never equals answered.
      if (buf[i] == '\n' && ++lineFeeds % 2 == 0 && answer && answered != answerLimit) {
        Ready();
        ++answered;
      }
    }
  }
}
