#include "plotting/serialparams.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char SerialParams::buf[32];

namespace {

// Like atol on a 32-bit long: leading blanks and a sign, digits up to the first
// other character, 0 when there are none. Wraps instead of overflowing.
uint32_t ReadNumber(const char* s) {
  while (isspace(static_cast<unsigned char>(*s))) s++;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  uint32_t n = 0;
  for (; *s >= '0' && *s <= '9'; s++) n = n * 10 + static_cast<uint32_t>(*s - '0');
  return negative ? 0u - n : n;
}

// True when the number ReadNumber reads at s is not negative and, plus offset,
// is one that a 16-bit field holds either way (-32768 to 65535), so that storing
// it wraps nothing: the fields are unsigned, and "-1" would become port 65534.
bool NumberFits(const char* s, long offset) {
  while (isspace(static_cast<unsigned char>(*s))) s++;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  long n = 0;
  for (; *s >= '0' && *s <= '9'; s++) {
    n = n * 10 + (*s - '0');
    if (n > 70000) return false;
  }
  if (negative && n) return false;
  long value = n + offset;
  return value >= -32768 && value <= 65535;
}

// Only the field's first character counts: "even" is 'e'.
int ParityOf(char c) {
  switch (c) {
    case 'E':
    case 'e':
      return SerialParams::Even;
    case 'N':
    case 'n':
      return SerialParams::None;
    case 'O':
    case 'o':
      return SerialParams::Odd;
  }
  return -1;
}

bool FieldEmpty(const char* s) { return *s == ',' || *s == '\0'; }

// The start of the next field, or null when there is no further separator.
const char* NextField(const char* s, const char* separators) {
  const char* p = strpbrk(s, separators);
  return p ? p + 1 : nullptr;
}

}  // namespace

int SerialParams::operator=(const char* text) {
  if (!text) return 0;
  const char* p = strncasecmp(text, "com", 3) == 0 ? text + 3 : text;

  if (*p != ',' && *p != ':') {
    Port = static_cast<uint16_t>(ReadNumber(p) - 1);
    if (Port > 7) return 0;
  }
  if (!(p = NextField(p, ",:"))) return 1;

  if (!FieldEmpty(p)) {
    BaudRate = static_cast<uint16_t>(ReadNumber(p));
    if (BaudRate != 9600 && BaudRate != 4800 && BaudRate != 2400 && BaudRate != 1200) return 0;
  }
  if (!(p = NextField(p, ","))) return 1;

  if (!FieldEmpty(p)) {
    ByteSize = static_cast<uint16_t>(ReadNumber(p));
    if (ByteSize != 8 && ByteSize != 7) return 0;
  }
  if (!(p = NextField(p, ","))) return 1;

  if (!FieldEmpty(p)) {
    int parity = ParityOf(*p);
    if (parity < 0) return 0;
    Par = static_cast<Parity>(parity);
  }
  if (!(p = NextField(p, ","))) return 1;

  if (FieldEmpty(p)) return 1;
  StopBits = static_cast<uint16_t>(ReadNumber(p));
  return StopBits == 1 || StopBits == 2;
}

bool SerialParams::NumbersFit(const char* text) {
  if (!text) return true;
  const char* p = strncasecmp(text, "com", 3) == 0 ? text + 3 : text;
  if (*p != ',' && *p != ':' && !NumberFits(p, -1)) return false;
  if (!(p = NextField(p, ",:"))) return true;
  // Speed, data bits, parity (no number) and stop bits.
  for (int field = 0; field < 4; ++field) {
    if (field != 2 && !FieldEmpty(p) && !NumberFits(p, 0)) return false;
    if (!(p = NextField(p, ","))) return true;
  }
  return true;
}

SerialParams::operator const char*() const {
  snprintf(buf, sizeof buf, "COM%c:%d,%d,%c,%d", static_cast<char>(Port + '1'), BaudRate, ByteSize,
           ParityChar(), StopBits);
  return buf;
}
