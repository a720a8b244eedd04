/*
 * Runs the job once into a counting stream and accepts the totals only when the input opened, was
 * read to its end and contains the line to resume from.
 */
#include "plotline/estimate.h"

#include <memory>
#include <string>

#include "platform/console_text.h"
#include "platform/l10n.h"
#include "plotline/input_file.h"
#include "plotline/notices.h"
#include "plotline/optimise.h"
#include "plotting/drawings.h"

MeasureResult Measure(const DriverState& state, OutputJob& job, Measured* out) {
  const char* input = state;
  // The job's name is the one opened; messages carry the name held by the state.
  if (int err = CheckInput(job.Name().c_str())) {
    ReportInput(input, err);
    return MeasureResult::Failed;
  }
  const DriverState::Options& options = state.options;
  DrawingEnd end;
  {
    Drawing& drawing = OpenInput(job, input);
    Optimise(job);
    // The run of the stream that goes out notes its findings.
    job.Measure(out, nullptr, [&](OutputRun& run) { NoteRun(run, job.Optimised()); });
    end = EndOf(drawing);
  }
  if (ReportEnd(input, end)) return MeasureResult::Failed;
  // The last line itself is still accepted: of 100 lines, 100 passes and 101 fails.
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
