#include "plotline/save.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/break_signal.h"
#include "platform/console_text.h"
#include "platform/l10n.h"
#include "platform/terminal.h"
#include "plotline/input_file.h"
#include "plotline/notices.h"
#include "plotline/optimise.h"
#include "plotline/output_file.h"
#include "plotline/plotline.h"
#include "plotting/drawings.h"
#include "plotting/outputrun.h"
#include "plotting/outputtexts.h"
#include "plotting/resumestream6470.h"
#include "plotting/streams.h"

namespace {

bool IsSameFile(const char* name, const FileId& input) {
  FileId output;
  return OutputFileId(name, &output) && output == input;
}

// Asking the terminal costs a system call, more than a whole element; a key is
// still seen within microseconds.
constexpr unsigned kKeyEvery = 64;

// Replays until the run ends, a key is waiting or a break signal came, one dot
// per element on `dots` (none when null).
void Replay(OutputRun& run, const Keyboard& keys, std::FILE* dots) {
  // On a screen the dots show as they come, not a buffer at a time.
  const bool screen = dots && isatty(fileno(dots));
  while (!run.Ended()) {
    if (screen) std::fflush(dots);
    if (keys.KeyWaiting() || DeferredBreak::Pending()) break;
    const unsigned long before = run.Elements();
    run.Step(kKeyEvery);
    if (!dots) continue;
    for (unsigned long n = before; n < run.Elements(); ++n) putc_unlocked('.', dots);
  }
}

}  // namespace

SaveResult Save(const DriverState& state, OutputJob& job, const char* name) {
  const char* input = state;
  FileId id;
  if (int error = CheckInput(job.Name().c_str(), &id)) {
    ReportInput(input, error);
    return SaveResult::Failed;
  }
  if (IsSameFile(name, id)) {
    PutNamed(Tr(OutputTexts::kSameFileBefore), name,
             std::string(Tr(OutputTexts::kSameFileAfter)) + "\n", stderr);
    return SaveResult::Failed;
  }
  OutStreamFile file(OpenOutput(name));
  FileStream6470 os(file);
  if (!os) {
    file.Close();
    // Broken off while a FIFO waited for its reader: nothing to report but the
    // signal.
    if (DeferredBreak::Pending()) return SaveResult::Failed;
    PutText(Tr(OutputTexts::kNotCreated), stderr);
    return SaveResult::NotCreated;
  }
  Keyboard keys;
  std::FILE* texts = TextStreamFor(name);
  int error;
  DrawingEnd end;
  {
    Drawing& drawing = OpenInput(job, input);
    ResumeStream6470 resume(os, state.options.from);
    Optimise(job, [&keys] { return DeferredBreak::Pending() || keys.KeyWaiting(); });
    OutputRun run(job.Source(), resume, job.RunSettings(OutputRun::Destination::File));
    Replay(run, keys, texts);
    // A break signal ends the save as a key does, without the key's message:
    // the file still gets its closing commands.
    if (DeferredBreak::Pending()) {
      run.BreakOff();
    } else if (keys.KeyWaiting()) {
      run.BreakOff();
      keys.ReadKey();
      if (texts) std::fputs(Tr("Aborted\n"), texts);
    }
    error = run.Error();
    end = EndOf(drawing);
    NoteRun(run, job.Optimised());
  }
  // The closing commands' flush after a break-off may have been the first write
  // to fail.
  if (!error && !file) error = errno;
  errno = 0;
  if (!file.Close()) {
    if (!error) error = errno ? errno : EIO;
    ReportFile(Tr("Ошибка записи файла"), name, error);
    return SaveResult::Failed;
  }
  // What was read is saved and closed properly, but it is not the whole drawing.
  if (ReportEnd(input, end)) return SaveResult::Failed;
  return SaveResult::Done;
}
