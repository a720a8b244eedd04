#include "plotline/optimise.h"

#include "platform/console_text.h"
#include "platform/l10n.h"
#include "plotline/notices.h"
#include "plotting/drawings.h"

std::unique_ptr<OptimisedDrawing6470> Optimise(Drawing& drawing, const Paper& paper,
                                               double toleranceMm,
                                               const StrokeOptimiser::Stop& stop) {
  auto optimised = std::make_unique<OptimisedDrawing6470>(
      drawing, paper, Coord(0, 0), StrokeStore::kMaxPoints, toleranceMm, stop);
  NoteExtendedOnly();
  drawing.Rewind();
  if (optimised->Held() || optimised->Stopped()) return optimised;
  PutText(Tr("Чертеж слишком велик для оптимизации: порядок файла сохранен\n"), stderr);
  return nullptr;
}
