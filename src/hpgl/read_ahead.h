// The bytes a stdio stream has read ahead and not yet handed out: exactly those
// that the next getc calls would return, up to the next refill. A reader may
// scan them in place and then take the ones it used, which leaves the stream
// as that many getc calls would (a pushed-back byte included), without a call
// per byte and without ungetc for the byte that ends a number.
#pragma once

#include <cstdio>

struct ReadAhead {
  const unsigned char* begin = nullptr;
  const unsigned char* end = nullptr;
};

#if defined(__GLIBC__)
// glibc's getc_unlocked is compiled into programs as an inline read of these two
// pointers, so their meaning is part of the library's stable interface.
inline ReadAhead read_ahead(std::FILE* f) {
  return {reinterpret_cast<const unsigned char*>(f->_IO_read_ptr),
          reinterpret_cast<const unsigned char*>(f->_IO_read_end)};
}
// upto lies within what read_ahead(f) answered last, at or after its begin.
inline void take_read_ahead(std::FILE* f, const unsigned char* upto) {
  f->_IO_read_ptr = reinterpret_cast<char*>(const_cast<unsigned char*>(upto));
}
#else
// Elsewhere nothing is seen ahead: readers take their bytes one getc at a time.
inline ReadAhead read_ahead(std::FILE*) { return {}; }
inline void take_read_ahead(std::FILE*, const unsigned char*) {}
#endif
