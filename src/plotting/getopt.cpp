#include "plotting/getopt.h"

#include <cstring>

namespace cmdline {

int16_t nextargv = 1;
const char* nextchar = nullptr;
bool (*IsPathName)(const char* word) = nullptr;

namespace {

bool IsSwitch(char c) { return c == '-' || c == '/'; }

// A letter from 0x80 up is a negative char; as a result it would read as -1 to -3.
int Result(char letter) { return static_cast<unsigned char>(letter); }

}  // namespace

int getopt(int argc, const char* const* argv, const char* format, const char*& argument) {
  argument = nullptr;
  // A negative index can only come from the 16-bit counter wrapping after the end.
  if (nextargv >= argc || nextargv < 0) {
    nextchar = nullptr;
    nextargv += 1;
    return kEnd;
  }
  if (!nextchar) {
    nextchar = argv[nextargv];
    if (!nextchar) {
      nextargv += 1;
      return kEnd;
    }
    if (!IsSwitch(*nextchar) || (*nextchar == '/' && IsPathName && IsPathName(nextchar))) {
      nextchar = nullptr;
      return kNotOption;
    }
    if (IsSwitch(*++nextchar)) {
      nextchar = nullptr;
      return kBad;
    }
  }
  char letter = *nextchar++;
  if (letter == '\0') {
    nextchar = nullptr;
    return kBad;
  }
  const char* entry = strchr(format, letter);
  if (letter == ':' || !entry) return kBad;
  if (entry[1] == ':') {
    nextargv += 1;
    if (*nextchar == '\0') {
      if (nextargv >= argc) return kBad;
      nextchar = argv[nextargv];
      nextargv += 1;
    }
    argument = nextchar;
    nextchar = nullptr;
    return Result(letter);
  }
  if (*nextchar == '\0') {
    nextargv += 1;
    nextchar = nullptr;
  }
  return Result(letter);
}

}  // namespace cmdline
