// The interpreter's diagnostic log: silent until a program names a stream.
#include <cstdarg>

#include "hpgl/hpgl.h"

namespace {
std::FILE* log_stream = nullptr;
}

void init_hpgl_log(std::FILE* f) { log_stream = f; }

int hpgl_log(const char* format, ...) {
  if (log_stream) {
    va_list ap;
    va_start(ap, format);
    std::vfprintf(log_stream, format, ap);
    va_end(ap);
  }
  return 200;
}
