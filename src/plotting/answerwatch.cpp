/*
 * A changed mark restarts the clock; an unchanged one is timed against it.
 */
#include "plotting/answerwatch.h"

AnswerWatch::Event AnswerWatch::Look(unsigned long m, double now, double busy) {
  if (!started || m != mark) {
    const bool answered = started && silent;
    started = true;
    mark = m;
    last = now;
    silent = false;
    return answered ? Event::Answered : Event::None;
  }
  // With limit 10 and busy 14, silence starts at 24 s exactly.
  if (silent || now - last < limit + busy) return Event::None;
  silent = true;
  return Event::Silent;
}
