// Shared pieces of the fuzz targets: breaking a property, files in memory for the
// code that opens files by name, and the checks every .647 command stream must pass.
#pragma once

#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

class Drawing;

namespace fuzz {

// Reports through the sanitizer's report stream, which libFuzzer keeps open when
// it closes the target's stderr (-close_fd_mask), then aborts so that the input
// is saved as a crash.
[[noreturn]] inline void Broken(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Broken(const char* format, ...) {
  char text[2048] = "property broken: ";
  std::va_list ap;
  va_start(ap, format);
  std::vsnprintf(text + 17, sizeof text - 17, format, ap);
  va_end(ap);
  __sanitizer_report_error_summary(text);
  std::abort();
}

#define FUZZ_CHECK(cond, ...)                 \
  do {                                        \
    if (!(cond)) ::fuzz::Broken(__VA_ARGS__); \
  } while (0)

// A file in memory that code opening files by name can reach as /proc/self/fd/N.
// One per target, reused for every input.
class MemFile {
 public:
  MemFile() : fd(memfd_create("fuzz", 0)) {
    if (fd < 0) Broken("memfd_create failed");
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  }
  ~MemFile() { close(fd); }
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;

  void Put(const void* data, std::size_t size) {
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
      Broken("cannot fill the memory file");
  }
  void Put(std::string_view text) { Put(text.data(), text.size()); }

  std::string Get() const {
    struct stat st;
    if (fstat(fd, &st) != 0) Broken("cannot size the memory file");
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    if (!text.empty() && pread(fd, text.data(), text.size(), 0) != st.st_size)
      Broken("cannot read the memory file");
    return text;
  }

  const char* Path() const { return path; }

 private:
  int fd;
  char path[40];
};

// A sheet a drawing may be placed on: x, y, w, h, then margins left, right, bottom, top.
struct Sheet {
  double v[8];
  // Working-zone edges on whole plotter steps (1/20 mm), the plotter's reach included:
  // a .647 file written for such a sheet reads back without being clipped again.
  bool whole_steps;
};

// The sheets the targets place drawings on, picked by one byte of the input.
inline const Sheet& PickSheet(unsigned char b) {
  static const Sheet sheets[] = {
      {{0, 0, 420, 297, 1, 1, 1, 1}, true},              // the default A3
      {{0, 0, 210, 297, 1, 1, 1, 1}, true},              // A4 upright
      {{0, 0, 500, 400, 1, 1, 1, 1}, true},              // beyond the plotter's reach
      {{0, 0, 420, 297, 0, 0, 0, 0}, true},              // no margins: the reach's own edges
      {{-50, -30, 420, 297, 1, 1, 1, 1}, true},          // hanging over the origin
      {{100, 50, 200, 100, 5, 5, 5, 5}, true},           // a small sheet inside the reach
      {{0, 0, 420, 297, 0.33, 1.17, 0.71, 2.9}, false},  // edges between steps
      {{0, 0, 2, 2, 3, 3, 3, 3}, true},                  // margins larger than the sheet
  };
  return sheets[b % (sizeof sheets / sizeof sheets[0])];
}

// Checks what every command stream written to a .647 file must satisfy; aborts on
// the first broken property. Answers the commands' texts, one per element, the
// merged ones spelled out with their mnemonic ("MA10 20", "DA1 2", "DA3 4"...).
std::vector<std::string> Check647(const std::string& file);

// Saves the drawing as the programs do, through a Plotter6470 on a FileStream6470
// writing to `out`, and answers the file. The drawing must end within
// `max_elements` elements, and the file must take every element.
std::string Save(Drawing& drawing, const Sheet& sheet, MemFile& out, std::size_t max_elements);

// The plot commands the interpreter makes of an HPGL input, counted up to just
// past `max` (a few bytes can draw millions of strokes).
std::size_t Records(const std::uint8_t* data, std::size_t size, std::size_t max);

// Reads a .647 file back with Drawing6470 and saves it again.
std::string Resave647(const std::string& file, const Sheet& sheet, MemFile& in, MemFile& out);

// Reads a saved .647 file back and saves it again: the result keeps every rule,
// and on a sheet of whole steps a third pass gives the same bytes as the second.
void CheckResaves(const std::string& saved, const Sheet& sheet, MemFile& first, MemFile& second,
                  MemFile& third);

}  // namespace fuzz
