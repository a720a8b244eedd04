#include "plotting/answerwatch.h"

#include <gtest/gtest.h>

namespace {

using Event = AnswerWatch::Event;

TEST(AnswerWatch, TellsSilenceOnceAndTheAnswerAfterIt) {
  struct Look {
    unsigned long mark;
    double now;
    Event event;
    double since;
  } looks[] =
      {
          {0, 100.0, Event::None, 0},  // the start counts as an answer
          {0, 109.9, Event::None, 9.9},
          {0, 110.0, Event::Silent, 10},   // no ready reply at all for 10 s
          {0, 125.0, Event::None, 25},     // told once
          {1, 126.0, Event::Answered, 0},  // and again when it answers
          {2, 135.0, Event::None, 0},
          {2, 144.9, Event::None, 9.9},  // each answer starts the count again
          {2, 145.0, Event::Silent, 10},
          {2, 146.0, Event::None, 11},
          {3, 147.0, Event::Answered, 0},
          {4, 148.0, Event::None, 0},  // an answer without silence is nothing to tell
      };
  AnswerWatch watch;
  for (const Look& l : looks) {
    SCOPED_TRACE(l.now);
    EXPECT_EQ(watch.Look(l.mark, l.now), l.event);
    EXPECT_DOUBLE_EQ(watch.Since(l.now), l.since);
    EXPECT_EQ(watch.Silent(), l.event == Event::Silent || (watch.Since(l.now) >= 10));
  }
}

// A line the plotter takes long to draw: the silence begins after it.
TEST(AnswerWatch, WaitsOutTheWorkExpected) {
  AnswerWatch watch;
  EXPECT_EQ(watch.Look(0, 0, 14), Event::None);
  EXPECT_EQ(watch.Look(0, 23.9, 14), Event::None);
  EXPECT_EQ(watch.Look(0, 24, 14), Event::Silent);
  EXPECT_EQ(watch.Look(1, 30, 2), Event::Answered);
  EXPECT_EQ(watch.Look(1, 41.9, 2), Event::None);
  EXPECT_EQ(watch.Look(1, 42, 2), Event::Silent);
}

}  // namespace
