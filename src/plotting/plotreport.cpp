/*
 * Turns a measured command stream into a record of plain figures, and such records into UTF-8
 * texts. MakePlotReport is the one place that reads the stream; the formatters work from the
 * record alone, so two plots can be compared after their streams are gone. The share cut off by
 * the working zone comes from a plotter's DrawnLength instead and is worded apart from the report.
 */
#include "plotting/plotreport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/l10n.h"
#include "plotting/measuringstream6470.h"

namespace {

// "  what   before -> after", what padded to 24 letters (UTF-8: continuation bytes
// are not letters).
std::string Line(const char* what, const std::string& before, const std::string& after) {
  std::string text = std::string("  ") + what;
  int letters = 0;
  // Counts the bytes that begin a letter, since a printf width would count bytes: "байт" is 8
  // bytes but 4 letters and gets 20 spaces.
  for (const char* p = what; *p; ++p) letters += (*p & 0xC0) != 0x80;
  text.append(static_cast<std::size_t>(letters < 24 ? 24 - letters : 0), ' ');
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %12s -> %s\n", before.c_str(), after.c_str());
  return text + numbers;
}

std::string Number(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

// baud is merely carried into the text: the wire time comes from the stream, so the caller has to
// pass the rate the stream was measured at.
PlotReport MakePlotReport(const MeasuringStream6470& stream, long elements, long baud) {
  const MotionTotals& t = stream.Model().Totals();
  PlotReport r;
  r.elements = elements;
  r.lines = stream.Lines();
  r.bytes = stream.Bytes();
  r.baud = baud;
  r.wireSeconds = stream.WireSeconds();
  r.downMetres = t.downMm / 1000;
  r.upMetres = t.upMm / 1000;
  r.lifts = t.lifts;
  r.selections = t.selections;
  r.plotSeconds = stream.PlotSeconds();
  return r;
}

std::string FormatDuration(double seconds) {
  // Rounded before it is split, so 59.6 s reads 0:01:00 and not 0:00:60; zero, negative and NaN
  // give 0:00:00. 43439 s splits into 12 h, 723 % 60 = 3 min and 59 s.
  long long s = seconds > 0 ? std::llround(seconds) : 0;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

std::string FormatPlotReport(const PlotReport& r) {
  char text[1024];
  // The arguments match the conversions in order and type, and a translated text has to keep both.
  std::snprintf(text, sizeof text,
                Tr("Элементов HPGL: %ld\n"
                   "Строк: %ld\n"
                   "Байт: %lld\n"
                   "Время передачи при %ld бод: %s (%.1f с)\n"
                   "Путь с опущенным пером: %.3f м\n"
                   "Путь с поднятым пером: %.3f м\n"
                   "Подъемов пера: %ld\n"
                   "Выборов пера: %ld\n"
                   "Время черчения (оценка): %s (%.1f с)\n"),
                r.elements, r.lines, r.bytes, r.baud, FormatDuration(r.wireSeconds).c_str(),
                r.wireSeconds, r.downMetres, r.upMetres, r.lifts, r.selections,
                FormatDuration(r.plotSeconds).c_str(), r.plotSeconds);
  return text;
}

long CutPercent(const DrawnLength& length) {
  // Less than this share is a stroke touching the margin, not a drawing placed
  // where it does not fit.
  constexpr double kWorthTelling = 0.01;
  const double share = length.CutShare();
  // From the threshold up the result is at least 1, so 0 means "not worth telling" alone. With
  // 1.996 of 4.113 m cut off the share is 0.485, which gives 49.
  return share < kWorthTelling ? 0 : std::max(1L, std::lround(share * 100));
}

std::string FormatCutShare(const DrawnLength& length) {
  const long percent = CutPercent(length);
  if (!percent) return std::string();
  return TrFormat("За рабочим полем осталось %ld %% пути с опущенным пером (%.3f из %.3f м)",
                  percent, (length.given - length.kept) / 1000, length.given / 1000);
}

std::string FormatOptimisation(const PlotReport& a, const PlotReport& b) {
  std::string text = Tr("Оптимизация порядка черчения (-O):\n");
  text += Line(Tr("путь с поднятым пером, м"), Number(a.upMetres, 3), Number(b.upMetres, 3));
  text += Line(Tr("подъемов пера"), Number(a.lifts, 0), Number(b.lifts, 0));
  text += Line(Tr("выборов пера"), Number(a.selections, 0), Number(b.selections, 0));
  // Number takes a double, which holds whole byte counts exactly up to 2^53.
  text += Line(Tr("байт"), Number(static_cast<double>(a.bytes), 0),
               Number(static_cast<double>(b.bytes), 0));
  text += Line(Tr("время черчения (оценка)"), FormatDuration(a.plotSeconds),
               FormatDuration(b.plotSeconds));
  return text;
}
