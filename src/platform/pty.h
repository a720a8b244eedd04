#pragma once
// The master side of a pseudo-terminal: this program plays the device at the far
// end of a serial line, and another program opens the slave side as its port.

#include <sys/types.h>

#include <string>

class PtyMaster {
 public:
  PtyMaster() = default;
  ~PtyMaster();
  PtyMaster(const PtyMaster&) = delete;
  PtyMaster& operator=(const PtyMaster&) = delete;

  // Creates the pair. The slave side starts in raw mode, 8 data bits without
  // parity, at the standard speed nearest to baud (a pseudo-terminal does not
  // pace, but a program that reads the settings back sees a plausible line).
  // Returns 0 or an errno value.
  int Open(long baud);
  bool IsOpen() const { return fd >= 0; }
  int Fd() const { return fd; }
  const std::string& SlavePath() const { return slave; }

  // Closes the master, which hangs up the line for whoever has the slave open.
  void Close();

  // True while some process has the slave side open.
  bool PeerOpen() const;
  // Bytes sent to the slave side that nobody has read yet; -1 when unknown.
  int PeerUnread() const;

  // Takes up to n bytes without waiting. Answers the count, 0 when none is
  // waiting, -1 when the slave side is closed and nothing is left, and -2 on any
  // other failure.
  ssize_t Read(void* buf, size_t n);
  // Sends the bytes without waiting; answers how many the line took (fewer when
  // its buffer is full because nobody reads), or -1 when it failed.
  ssize_t Write(const void* buf, size_t n);

 private:
  int fd = -1;
  std::string slave;
};
