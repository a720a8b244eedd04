/*
 * Counts the lines of a command stream, holds back those before a chosen one and passes on the
 * rest. Held-back lines feed a motion model, whose pen and position make up the opening line sent
 * just ahead of the first line passed. With a tap, each passed line is queued with its progress
 * until Confirm takes it off.
 */
#include "plotting/resumestream6470.h"

#include <cstdio>
#include <cstring>

ResumeStream6470::ResumeStream6470(Stream6470& t, unsigned long f)
    : target(&t), from(f ? f : 1) {}

int ResumeStream6470::Send(const char* line) {
  if (!line) return target->Send(nullptr);
  ++lines;
  if (lines < from) {
    skipped.Line(line);
    if (onSkipped) onSkipped(line);
    return *target;
  }
  if (lines == from && from > 1) {
    char opening[Stream6470::kBuffer];
    int n = std::snprintf(opening, sizeof opening, "PS;SO;");
    if (skipped.Pen() > 0)
      n += std::snprintf(opening + n, sizeof opening - n, "SP%d;", skipped.Pen());
    if (skipped.X() != 0 || skipped.Y() != 0)
      std::snprintf(opening + n, sizeof opening - n, "MA%ld %ld;", skipped.X(), skipped.Y());
    Pass(opening);
  }
  return Pass(line);
}

int ResumeStream6470::Pass(const char* line) {
  ++sent;
  if (tap) {
    tap->Send(line);
    unconfirmed.push_back({sent, tap->Bytes(), tap->PlotSeconds(), keepText ? line : ""});
  }
  return target->Send(line);
}

unsigned long ResumeStream6470::Original(unsigned long n) const {
  if (from == 1 || n == 0) return n;
  return n == 1 ? from : from + n - 2;
}

ResumeStream6470::Progress ResumeStream6470::Confirm(unsigned long n, const LineFn& each) {
  while (!unconfirmed.empty() && unconfirmed.front().sent <= n) {
    confirmed = std::move(unconfirmed.front());
    unconfirmed.pop_front();
    if (each) each(confirmed.text);
  }
  return confirmed;
}
