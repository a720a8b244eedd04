#include "plotting/streams.h"

#include <cstring>

namespace {

// Formats n as "%ld" would, backwards from the end of a buffer; returns the start.
char* FormatLong(long n, char* end) {
  *end = 0;
  unsigned long u = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    *--end = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (n < 0) *--end = '-';
  return end;
}

// Room for the longest long with its sign and the NUL.
constexpr int kNumber = 24;

// Digits of u, by comparisons: plotter steps have up to four.
int DigitCount(unsigned long u) {
  for (int len = 0;; len += 4, u /= 10000) {
    if (u < 10) return len + 1;
    if (u < 100) return len + 2;
    if (u < 1000) return len + 3;
    if (u < 10000) return len + 4;
  }
}

// Writes n as "%ld" would from p on, two digits a step; answers the end.
char* AppendLong(char* p, long n) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  unsigned long u = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  if (n < 0) *p++ = '-';
  char* end = p + DigitCount(u);
  char* q = end;
  for (; u >= 100; u /= 100) {
    q -= 2;
    std::memcpy(q, kPairs + 2 * (u % 100), 2);
  }
  if (u >= 10) {
    q -= 2;
    std::memcpy(q, kPairs + 2 * u, 2);
  } else {
    *--q = static_cast<char>('0' + u);
  }
  return end;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

OutStream& OutStream::operator<<(const char* s) {
  Write(s, std::strlen(s));
  return *this;
}

OutStream& OutStream::operator<<(long n) {
  char text[kNumber];
  return *this << FormatLong(n, text + kNumber - 1);
}

void OutStream::Write(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) *this << s[i];
}

// Binary mode: the CR of every line end is written explicitly, on any system.
OutStreamFile::OutStreamFile(const char* name) : file(std::fopen(name, "wb")) {}

OutStreamFile::~OutStreamFile() { Close(); }

// The file is written by one thread at a time: stdio's own lock is not needed.
OutStreamFile& OutStreamFile::operator<<(char c) {
  if (file) putc_unlocked(c, file);
  return *this;
}

OutStreamFile::operator int() { return file && !ferror_unlocked(file) ? 1 : 0; }

int OutStreamFile::Close() {
  if (!file) return 0;
  bool good = !std::ferror(file);
  if (std::fclose(file) != 0) good = false;
  file = nullptr;
  return good ? 1 : 0;
}

void OutStreamFile::Write(const char* s, std::size_t n) {
  if (file) fwrite_unlocked(s, 1, n, file);
}

void OutStreamFile::Sync() {
  if (file) std::fflush(file);
}

int OutStreamFile::Failed() { return *this ? 0 : 1; }

Stream6470::Stream6470() : cmdptr(cmd), ptr(buf), lastcmd(nullptr) {
  cmd[0] = 0;
  buf[0] = 0;
}

Stream6470& Stream6470::operator<<(const char* s) {
  while (*s) *this << *s++;
  return *this;
}

// Digits never end a command: they go straight into it, cut like single characters.
Stream6470& Stream6470::operator<<(long n) {
  unsigned long u = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  std::size_t len = n < 0 ? 2 : 1;
  for (unsigned long v = u; v >= 10; v /= 10) ++len;
  if (len <= static_cast<std::size_t>(cmd + kMaxCommand + 1 - cmdptr)) {
    // The common case: the whole number fits, written in place from its last digit.
    char* p = cmdptr + len;
    cmdptr = p;
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (n < 0) *--p = '-';
    return *this;
  }
  // Only the leading characters that fit are kept.
  char text[kNumber];
  const std::size_t room = static_cast<std::size_t>(cmd + kMaxCommand + 1 - cmdptr);
  std::memcpy(cmdptr, FormatLong(n, text + kNumber - 1), room);
  cmdptr += room;
  return *this;
}

Stream6470& Stream6470::operator<<(char c) {
  if (c != ';') {
    // Characters past the longest command are dropped; the command is then refused.
    if (cmdptr < cmd + kMaxCommand + 1) *cmdptr++ = c;
    if (c == '\0') nul = true;
    return *this;
  }
  EndCommand();
  return *this;
}

Stream6470& Stream6470::Command(const char* mnemonic, long x, long y) {
  // Behind a command begun by character, the pieces go the usual way.
  if (cmdptr != cmd) return *this << mnemonic << x << ' ' << y << ';';
  // The longest such command fits the buffer whole: no character is cut.
  char* p = cmd;
  *p++ = mnemonic[0];
  *p++ = mnemonic[1];
  p = AppendLong(p, x);
  *p++ = ' ';
  cmdptr = AppendLong(p, y);
  EndCommand();
  return *this;
}

void Stream6470::EndCommand() {
  *cmdptr = 0;
  // A NUL written into the command ends it there.
  const std::size_t len = nul ? std::strlen(cmd) : static_cast<std::size_t>(cmdptr - cmd);
  cmdptr = cmd;
  nul = false;
  if (len < 2 || len > static_cast<std::size_t>(kMaxCommand)) return;
  cmd[0] = Upper(cmd[0]);
  cmd[1] = Upper(cmd[1]);

  const std::size_t used = static_cast<std::size_t>(ptr - buf);
  const char* text = cmd;
  std::size_t n = len;
  if (lastcmd && cmd[0] == lastcmd[0] && cmd[1] == lastcmd[1]) {
    const char* args = cmd + 2;
    while (IsSpace(*args)) ++args;
    n = len - static_cast<std::size_t>(args - cmd);
    if (used + n + 1 <= static_cast<std::size_t>(kLine)) {
      *ptr++ = '#';
      text = args;
    } else {
      Flush();
      lastcmd = ptr;
      *ptr++ = cmd[0];
      *ptr++ = cmd[1];
      text = args;
    }
  } else if (used + n + 1 <= static_cast<std::size_t>(kLine)) {
    if (lastcmd) *ptr++ = ';';
    lastcmd = ptr;
  } else {
    Flush();
    lastcmd = ptr;
  }
  std::memcpy(ptr, text, n);
  ptr += n;
}

int Stream6470::Flush() {
  *ptr++ = ';';
  *ptr = 0;
  if (watch) watch->LineHanded(buf, static_cast<std::size_t>(ptr - buf));
  ptr = buf;
  const int ready = Send(buf);
  lastcmd = nullptr;
  return ready;
}

int Stream6470::BreakOff() {
  const int dropped = DropHeld();
  if (dropped) {
    ptr = buf;
    lastcmd = nullptr;
  }
  NoWait(1);
  return dropped;
}

int Stream6470::Close() {
  Flush();
  Sync();
  return *this;
}

FileStream6470::FileStream6470(OutStream& sink) : stream(&sink) {}

FileStream6470::operator int() { return *stream; }

int FileStream6470::Send(const char* line) {
  stream->Write(line, std::strlen(line));
  stream->Write("\r\n", 2);
  return 1;
}

void FileStream6470::Sync() { stream->Sync(); }

int FileStream6470::Failed() { return stream->Failed(); }
