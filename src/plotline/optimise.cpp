#include "plotline/optimise.h"

#include <string>

#include "platform/console_text.h"
#include "platform/l10n.h"
#include "plotline/notices.h"
#include "plotting/outputtexts.h"

OutputJob::Prepared Optimise(OutputJob& job, const OutputJob::Stop& stop) {
  // The measuring pass of -v and -n and the output after it share the job's
  // one reading: what it found is told once.
  const bool first = !job.WasPrepared();
  const OutputJob::Prepared prepared = job.Prepare(stop, NoteExtendedOnly);
  if (first && prepared == OutputJob::Prepared::TooLarge)
    PutText((std::string(Tr(OutputTexts::kTooLarge)) + "\n").c_str(), stderr);
  return prepared;
}
