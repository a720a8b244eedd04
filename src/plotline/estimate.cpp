#include "plotline/estimate.h"

#include <string>

#include "platform/console_text.h"
#include "plotline/input_file.h"
#include "plotting/drawings.h"
#include "plotting/measuringstream6470.h"
#include "plotting/outputrun.h"
#include "plotting/resumestream6470.h"

namespace {

// Nothing waits in a measuring run: each step may replay a large part of it.
constexpr unsigned kBudget = 1u << 16;

}  // namespace

MeasureResult Measure(const DriverState& state, Measured* out) {
  const char* input = state;
  if (int err = CheckInput(input)) {
    ReportInput(input, err);
    return MeasureResult::Failed;
  }
  const DriverState::Options& options = state.options;
  const SerialParams& sio = state;
  MeasuringStream6470 measured(options.motion, sio.BaudRate);
  ResumeStream6470 os(measured, options.from);
  const Paper& paper = state;
  unsigned long elements;
  int readError;
  {
    DrawingHPGL drawing(
        input, Coord(paper.Origin.x + paper.Size.x / 2, paper.Origin.y + paper.Size.y / 2));
    Place(drawing, options.placement, paper);
    OutputRun run(drawing, os, {paper, Coord(0, 0), OutputRun::Destination::File});
    while (!run.Ended()) run.Step(kBudget);
    elements = run.Elements();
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
  out->report = MakePlotReport(measured, static_cast<long>(elements), sio.BaudRate);
  out->lines = os.Lines();
  return MeasureResult::Measured;
}
