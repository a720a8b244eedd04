#include "plotline/optimise.h"

#include <cstdio>

#include "platform/console_text.h"
#include "plotline/notices.h"
#include "plotting/drawings.h"

namespace {

// "  what   before -> after", what padded to 24 letters (UTF-8: continuation bytes
// are not letters).
std::string Line(const char* what, const std::string& before, const std::string& after) {
  std::string text = std::string("  ") + what;
  int letters = 0;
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

std::unique_ptr<OptimisedDrawing6470> Optimise(Drawing& drawing, const Paper& paper) {
  auto optimised = std::make_unique<OptimisedDrawing6470>(drawing, paper, Coord(0, 0));
  NoteExtendedOnly();
  drawing.Rewind();
  if (optimised->Held()) return optimised;
  PutText("Чертеж слишком велик для оптимизации: порядок файла сохранен\n", stderr);
  return nullptr;
}

std::string FormatOptimisation(const PlotReport& a, const PlotReport& b) {
  std::string text = "Оптимизация порядка черчения (-O):\n";
  text += Line("путь с поднятым пером, м", Number(a.upMetres, 3), Number(b.upMetres, 3));
  text += Line("подъемов пера", Number(a.lifts, 0), Number(b.lifts, 0));
  text += Line("выборов пера", Number(a.selections, 0), Number(b.selections, 0));
  text += Line("байт", Number(static_cast<double>(a.bytes), 0),
               Number(static_cast<double>(b.bytes), 0));
  text += Line("время черчения (оценка)", FormatDuration(a.plotSeconds),
               FormatDuration(b.plotSeconds));
  return text;
}
