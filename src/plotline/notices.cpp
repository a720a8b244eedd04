/*
 * Keeps what the latest run found and words it for the user. NoteRun fills the shared findings
 * once a run has ended, while Notices formats whichever record it is given.
 */
#include "plotline/notices.h"

#include "hpgl/hpgl.h"
#include "platform/l10n.h"
#include "plotting/optimiseddrawing6470.h"
#include "plotting/outputrun.h"
#include "plotting/plotreport.h"

RunFindings findings;

void NoteExtendedOnly() {
  if (hpgl_reading() == HpglReading::Classic) findings.extendedOnly = hpgl_extended_only(4);
}

void NoteRun(OutputRun& run, const OptimisedDrawing6470* optimised) {
  findings.replayed = run.Replayed();
  findings.length = optimised ? optimised->Length() : run.Writer().Length();
  // Under -O the names were noted before the rewind that forgets them, so they are not asked for
  // again here.
  if (!optimised) NoteExtendedOnly();
}

std::string Notices(const RunFindings& found, const DriverState::Options& options) {
  std::string text;
  if (!found.extendedOnly.empty() && options.kind != DrawingKind::Cm6470) {
    text += Tr("Чертёж содержит инструкции HP-GL/2, которые чертятся только с ключом -x: ") +
            found.extendedOnly + "\n";
  }
  // A run that stopped early has lengths for only part of the drawing, so no cut share is given.
  const std::string cut = found.replayed ? FormatCutShare(found.length) : std::string();
  if (!cut.empty()) {
    // A .647 file is in plotter steps: no placement moves it.
    const bool placeable = options.kind != DrawingKind::Cm6470;
    text +=
        cut + (placeable && options.placement != Placement::Fit ? Tr(": попробуйте -a fit\n") : "\n");
  }
  return text;
}
