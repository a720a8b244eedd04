#include "plotline/silence.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/console_text.h"

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Seconds(double s) { return std::to_string(std::lround(s)) + " с"; }

}  // namespace

SilenceNotice::SilenceNotice(std::string where, long baud, bool keys, std::function<void()> resume)
    : where(std::move(where)), baud(baud), keys(keys), resume(std::move(resume)) {}

std::string SilenceNotice::SilentText(const std::string& where, long baud, bool keys, double limit) {
  const std::string speed = std::to_string(baud) + " бод";
  return "Плоттер не отвечает " + Seconds(limit) + ": " + where + ", " + speed + "\n" +
         "  Проверьте, что плоттер включен, что кабель подключен к этому порту и что\n" +
         "  скорость линии на плоттере " + speed + " (иначе ключ -s); порты и их устройства:\n" +
         "  plotline -L. Ждем ответа; " +
         (keys ? "любая клавиша прерывает черчение.\n" : "Ctrl-C прерывает черчение.\n");
}

std::string SilenceNotice::AnsweredText(double seconds) {
  return "Плоттер ответил через " + Seconds(seconds) + ", черчение продолжается\n";
}

void SilenceNotice::Look(unsigned long confirmed) {
  const double now = Now();
  const double since = watch.Since(now);
  switch (watch.Look(confirmed, now)) {
    case AnswerWatch::Event::Silent:
      Tell(SilentText(where, baud, keys, watch.Limit()));
      break;
    case AnswerWatch::Event::Answered:
      Tell(AnsweredText(since));
      break;
    case AnswerWatch::Event::None:
      break;
  }
}

double SilenceNotice::SilentFor() const { return watch.Silent() ? watch.Since(Now()) : 0; }

void SilenceNotice::Tell(const std::string& text) {
  // The console line stands unfinished where the notice would go on.
  const bool onConsole = resume && isatty(STDERR_FILENO);
  PutText(((onConsole ? "\r\n" : "") + text).c_str(), stderr);
  if (onConsole) resume();
}
