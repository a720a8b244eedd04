/*
 * Each line is recorded as received, then run through the plotter, whose strokes reach the SVG
 * picture.
 */
#include "plotsim/sheet.h"

#include <errno.h>

#include "platform/l10n.h"

Sheet::~Sheet() { Finish(); }

int Sheet::Record(const std::string& path) {
  if (record) std::fclose(record);
  record = std::fopen(path.c_str(), "wb");
  return record ? 0 : errno;
}

void Sheet::Line(const std::string& text) {
  lines++;
  // The record is a .647 file: each line ends with CR LF.
  if (record) std::fprintf(record, "%s\r\n", text.c_str());
  std::string fault;
  int n = plotter.RunLine(text, &fault);
  if (n == 0) return;
  if (log && faulty < kFaultsShown)
    std::fputs(TrFormat("plotsim: line %ld: %s\n", lines, fault.c_str()).c_str(), log);
  faulty += n;
  // True just once, when the count crosses the limit: from 9, a line with 2 faults gives 11, and
  // 11 - 2 is below 10.
  if (log && faulty >= kFaultsShown && faulty - n < kFaultsShown)
    std::fputs(Tr("plotsim: further faulty commands are only counted\n"), log);
}

int Sheet::Finish() {
  int err = svg.Finish();
  if (record) {
    if (std::ferror(record) && !err) err = EIO;
    if (std::fclose(record) != 0 && !err) err = errno;
    // Makes a second Finish, such as the destructor's, skip the record.
    record = nullptr;
  }
  return err;
}
