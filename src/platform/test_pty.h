#pragma once
// A pseudo-terminal pair for tests: the master plays the far end of a serial line.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

class TestPty {
 public:
  TestPty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    // Raw from the start, so that bytes sent before the program opens the line arrive
    // unchanged and are not echoed.
    int s = Ok() ? open(slave.c_str(), O_RDWR | O_NOCTTY) : -1;
    termios t;
    if (s >= 0 && tcgetattr(s, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(s, TCSANOW, &t);
    }
    if (s >= 0) close(s);
  }
  ~TestPty() { Hangup(); }
  TestPty(const TestPty&) = delete;
  TestPty& operator=(const TestPty&) = delete;

  bool Ok() const { return master >= 0 && !slave.empty(); }
  const std::string& Slave() const { return slave; }
  void Hangup() {
    if (master >= 0) close(master);
    master = -1;
  }
  void Send(const std::string& s) const {
    if (write(master, s.data(), s.size()) != static_cast<ssize_t>(s.size())) abort();
  }
  // What the far end received within ms milliseconds, until want bytes came.
  std::string Receive(size_t want, int ms = 2000) const {
    std::string got;
    while (got.size() < want) {
      pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) break;
      char buf[512];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, n);
    }
    return got;
  }
  int Master() const { return master; }

 private:
  int master = -1;
  std::string slave;
};
