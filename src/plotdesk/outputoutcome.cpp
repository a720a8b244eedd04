/*
 * Builds one translated sentence from how an output ended, adding the way to resume where a line
 * to go on from is known.
 */
#include "plotdesk/outputoutcome.h"

#include "platform/l10n.h"
#include "plotting/plotreport.h"

QString OutcomeText(const OutputOutcome& o) {
  const QString took = QString::fromStdString(FormatDuration(o.seconds));
  // Opens with a colon because it is joined straight onto the line number.
  const QString goOn =
      QString::fromUtf8(Tr(": продолжить с неё — «Файл» ▸ «Продолжить черчение»"));
  switch (o.kind) {
    case OutputOutcome::Plotted:
      return QString::fromUtf8(Tr("Чертёж начерчен за %1")).arg(took);
    case OutputOutcome::PlotBrokenOff:
      if (!o.line) {
        return QString::fromUtf8(Tr("Черчение прервано через %1, до первой строки")).arg(took);
      }
      return QString::fromUtf8(Tr("Черчение прервано на строке %1")).arg(o.line) + goOn;
    case OutputOutcome::LineLost:
      if (!o.line) return QString::fromUtf8(Tr("Связь с плоттером потеряна до первой строки"));
      return QString::fromUtf8(Tr("Связь с плоттером потеряна на строке %1")).arg(o.line) + goOn;
    case OutputOutcome::Saved:
      // Both marks are filled in one call, so a file name that itself holds %2 does not receive
      // the time.
      return QString::fromUtf8(Tr("Чертёж сохранён в файле %1 за %2")).arg(o.file, took);
    case OutputOutcome::SaveBrokenOff:
      return QString::fromUtf8(Tr("Сохранение в файл %1 прервано: в нём начало чертежа"))
          .arg(o.file);
  }
  return QString();
}
