#include "plotline/estimate.h"

#include <memory>
#include <string>

#include "platform/console_text.h"
#include "plotline/input_file.h"
#include "plotline/notices.h"
#include "plotline/optimise.h"
#include "plotline/serial.h"
#include "plotting/drawings.h"
#include "plotting/measuringstream6470.h"
#include "plotting/outputrun.h"
#include "plotting/resumestream6470.h"

namespace {

// Nothing waits in a measuring run: each step may replay a large part of it.
constexpr unsigned kBudget = 1u << 16;

// The whole drawing into the stream; answers the elements replayed. The run
// of the stream that goes out notes its findings (NoteRun).
unsigned long Run(Drawing& drawing, Stream6470& os, const Paper& paper, bool note = false,
                  const OptimisedDrawing6470* optimised = nullptr) {
  OutputRun run(drawing, os, {paper, Coord(0, 0), OutputRun::Destination::File});
  while (!run.Ended()) run.Step(kBudget);
  if (note) NoteRun(run, optimised);
  return run.Elements();
}

}  // namespace

MeasureResult Measure(const DriverState& state, Measured* out) {
  const char* input = state;
  if (int err = CheckInput(input)) {
    ReportInput(input, err);
    return MeasureResult::Failed;
  }
  const DriverState::Options& options = state.options;
  const long baud = DosSerialPort::LineBaud(state, options.fossil);
  MeasuringStream6470 measured(options.motion, baud);
  ResumeStream6470 os(measured, options.from);
  const Paper& paper = state;
  unsigned long elements;
  int readError;
  {
    const std::unique_ptr<Drawing> opened = OpenInput(state);
    Drawing& drawing = *opened;
    std::unique_ptr<OptimisedDrawing6470> optimised;
    if (options.optimise) optimised = Optimise(drawing, paper);
    if (optimised) {
      MeasuringStream6470 plain(options.motion, baud);
      const unsigned long n = Run(drawing, plain, paper);
      out->unoptimised = MakePlotReport(plain, static_cast<long>(n), baud);
      out->optimised = true;
      // Resumed, the stream that goes out is a part: the figures set against the
      // file's order are those of the whole reordered stream.
      if (options.from > 1) {
        MeasuringStream6470 whole(options.motion, baud);
        Run(*optimised, whole, paper);
        optimised->Rewind();
        out->reordered = MakePlotReport(whole, static_cast<long>(n), baud);
      }
    }
    Drawing& source = optimised ? *optimised : static_cast<Drawing&>(drawing);
    elements = Run(source, os, paper, true, optimised.get());
    // Strokes are no HPGL instructions: the count stays the file's.
    if (optimised) elements = static_cast<unsigned long>(out->unoptimised.elements);
    readError = drawing.ReadError();
  }
  if (readError) {
    ReportRead(input, readError);
    return MeasureResult::Failed;
  }
  if (options.from > os.Lines()) {
    PutText(("Нельзя продолжить со строки " + std::to_string(options.from) +
             ": строк в потоке команд всего " + std::to_string(os.Lines()) + "\n")
                .c_str(),
            stderr);
    return MeasureResult::Failed;
  }
  out->report = MakePlotReport(measured, static_cast<long>(elements), baud);
  if (out->optimised && options.from <= 1) out->reordered = out->report;
  out->lines = os.Lines();
  return MeasureResult::Measured;
}
