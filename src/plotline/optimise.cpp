#include "plotline/optimise.h"

#include <string>

#include "platform/console_text.h"
#include "platform/l10n.h"
#include "plotline/notices.h"
#include "plotting/outputtexts.h"

OutputJob::Prepared Optimise(OutputJob& job, const OutputJob::Stop& stop) {
  const OutputJob::Prepared prepared = job.Prepare(stop, NoteExtendedOnly);
  // Told by each output that asks, as each once read the drawing for itself.
  if (prepared == OutputJob::Prepared::TooLarge)
    PutText((std::string(Tr(OutputTexts::kTooLarge)) + "\n").c_str(), stderr);
  return prepared;
}
