// The interpreter's diagnostic log: silent until a program names a stream.
//
// Messages come from the file being read, so they are shown with care: a byte
// outside printable ASCII (a label's 0x9B is a terminal's CSI) is written as
// \xNN, and a message given kShownRepeats times is counted from then on, so a
// damaged file cannot flood the screen; finish_hpgl_log() reports the counts.
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "hpgl/hpgl.h"
#include "hpgl/lo_hpgl.h"

namespace {

std::FILE* log_stream = nullptr;

// One kind of message, told apart by its format.
struct Repeats {
  std::string format;
  std::FILE* stream;
  long shown = 0;
  long held = 0;
  std::string last;  // the last one shown, as shown, its line feed dropped
};

std::vector<Repeats> repeats;
// Whether the last byte written to each stream ended a line: the summary lines
// must not run on after a message without a line feed.
bool log_open_line = false;
bool stderr_open_line = false;

bool& open_line(std::FILE* f) { return f == log_stream ? log_open_line : stderr_open_line; }

Repeats& entry(std::FILE* stream, const char* format) {
  for (auto& r : repeats)
    if (r.stream == stream && r.format == format) return r;
  repeats.push_back({format, stream, 0, 0, {}});
  return repeats.back();
}

void escape_into(std::string& out, const char* text) {
  for (const char* p = text; *p; ++p) {
    char shown[5];
    out += shown_byte(static_cast<unsigned char>(*p), shown);
  }
}

void put(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  if (!text.empty()) open_line(stream) = text.back() != '\n';
}

void report(std::FILE* stream, const char* format, std::va_list ap) {
  Repeats& r = entry(stream, format);
  if (r.shown == kShownRepeats) {
    ++r.held;
    return;
  }
  ++r.shown;
  char text[512];
  std::vsnprintf(text, sizeof text, format, ap);
  std::string line;
  escape_into(line, text);
  put(stream, line);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  r.last = std::move(line);
}

}  // namespace

const char* shown_byte(unsigned char c, char (&buf)[5]) {
  // Line feed and tab are the messages' own layout.
  if ((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t') {
    buf[0] = static_cast<char>(c);
    buf[1] = '\0';
  } else {
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
  }
  return buf;
}

void init_hpgl_log(std::FILE* f) {
  log_stream = f;
  repeats.clear();
  log_open_line = stderr_open_line = false;
}

int hpgl_log(const char* format, ...) {
  if (log_stream) {
    va_list ap;
    va_start(ap, format);
    std::vfprintf(log_stream, format, ap);
    va_end(ap);
    // The formats carry their own line feeds.
    if (*format) log_open_line = format[std::strlen(format) - 1] != '\n';
  }
  return 200;
}

int hpgl_warn(const char* format, ...) {
  if (log_stream) {
    va_list ap;
    va_start(ap, format);
    report(log_stream, format, ap);
    va_end(ap);
  }
  return 200;
}

void hpgl_error_message(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  report(stderr, format, ap);
  va_end(ap);
}

void finish_hpgl_log() {
  for (auto& r : repeats) {
    if (!r.held) continue;
    bool& open = open_line(r.stream);
    if (open) std::fputc('\n', r.stream);
    open = false;
    std::fprintf(r.stream, "%ld more like this not shown: %s\n", r.held, r.last.c_str());
  }
  repeats.clear();
}
