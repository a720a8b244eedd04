/*
 * Turns the state of an AnswerWatch into notices on the error stream. Look is to be called
 * repeatedly while the plot waits; it passes the count of confirmed lines to the watch and writes
 * a text only when the watch reports a change.
 */
#include "plotline/silence.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/console_text.h"
#include "platform/l10n.h"

namespace {

// A steady clock, so that setting the system time neither causes nor hides a silence.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SilenceNotice::SilenceNotice(std::string where, long baud, bool keys, std::function<void()> resume)
    : where(std::move(where)), baud(baud), keys(keys), resume(std::move(resume)) {}

std::string SilenceNotice::SilentText(const std::string& where, long baud, bool keys,
                                      double seconds) {
  return TrFormat(
      "Плоттер не отвечает %ld с: %s, %ld бод\n"
      "  Проверьте, что плоттер включен, что кабель подключен к этому порту и что\n"
      "  скорость линии на плоттере %ld бод (иначе ключ -s); порты и их устройства:\n"
      "  plotline -L. Ждем ответа; %s\n",
      std::lround(seconds), where.c_str(), baud, baud,
      keys ? Tr("любая клавиша прерывает черчение.") : Tr("Ctrl-C прерывает черчение."));
}

std::string SilenceNotice::AnsweredText(double seconds) {
  return TrFormat("Плоттер ответил через %ld с, черчение продолжается\n", std::lround(seconds));
}

void SilenceNotice::Look(unsigned long confirmed, double busy) {
  const double now = Now();
  // Taken before watch.Look sees the new count, so that the answered notice gives the length of
  // the silence just ended.
  const double since = watch.Since(now);
  switch (watch.Look(confirmed, now, busy)) {
    case AnswerWatch::Event::Silent:
      Tell(SilentText(where, baud, keys, watch.Since(now)));
      break;
    case AnswerWatch::Event::Answered:
      Tell(AnsweredText(since));
      break;
    case AnswerWatch::Event::None:
      break;
  }
}

// Gives 0 also while time without an answer is running but the watch does not yet count it as
// silence.
double SilenceNotice::SilentFor() const { return watch.Silent() ? watch.Since(Now()) : 0; }

void SilenceNotice::Tell(const std::string& text) {
  // The console line stands unfinished where the notice would go on.
  const bool onConsole = resume && isatty(STDERR_FILENO);
  // With the error stream redirected or no `resume` given, the text goes out without the leading
  // line break and nothing is redrawn.
  PutText(((onConsole ? "\r\n" : "") + text).c_str(), stderr);
  if (onConsole) resume();
}
