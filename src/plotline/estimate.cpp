#include "plotline/estimate.h"

#include <memory>
#include <string>

#include "platform/console_text.h"
#include "platform/l10n.h"
#include "plotline/input_file.h"
#include "plotline/notices.h"
#include "plotline/optimise.h"
#include "plotline/serial.h"
#include "plotting/drawings.h"

MeasureResult Measure(const DriverState& state, Measured* out) {
  const char* input = state;
  if (int err = CheckInput(input)) {
    ReportInput(input, err);
    return MeasureResult::Failed;
  }
  const DriverState::Options& options = state.options;
  const long baud = DosSerialPort::LineBaud(state, options.fossil);
  DrawingEnd end;
  {
    const std::unique_ptr<Drawing> opened = OpenInput(state);
    Drawing& drawing = *opened;
    std::unique_ptr<OptimisedDrawing6470> optimised;
    if (options.optimise) optimised = Optimise(drawing, state, options.tolerance);
    // The run of the stream that goes out notes its findings.
    EstimateStream(drawing, optimised.get(), {state, options.motion, baud, options.from}, out,
                   nullptr, [&](OutputRun& run) { NoteRun(run, optimised.get()); });
    end = EndOf(drawing);
  }
  if (ReportEnd(input, end)) return MeasureResult::Failed;
  if (options.from > out->lines) {
    PutText(TrFormat("Нельзя продолжить со строки %lu: строк в потоке команд всего %lu\n",
                     static_cast<unsigned long>(options.from),
                     static_cast<unsigned long>(out->lines))
                .c_str(),
            stderr);
    return MeasureResult::Failed;
  }
  return MeasureResult::Measured;
}
