#include "plotting/handshaketimeline.h"

#include <gtest/gtest.h>

namespace {

// At 10 baud a character takes one second: an 8-character line is 10 s on the
// wire with its line feeds, a reply 5 s.
TEST(HandshakeTimelineTest, AnswersWhenTheLineIsDrawnWithoutBuffer) {
  HandshakeTimeline t(10, 0);
  EXPECT_DOUBLE_EQ(t.Line(8, 3), 10 + 3 + 5);
  EXPECT_DOUBLE_EQ(t.Line(8, 0), 18 + 10 + 5);
  EXPECT_DOUBLE_EQ(t.End(), 33);
}

TEST(HandshakeTimelineTest, OverlapsTheNextLineWithDrawingWhenBuffered) {
  HandshakeTimeline t(10, 1);
  // Taken at once: drawn from 10 to 40 while the reply and the next line travel.
  EXPECT_DOUBLE_EQ(t.Line(8, 30), 10 + 5);
  // Arrives at 25, waits for the drawing until 40, drawn until 41.
  EXPECT_DOUBLE_EQ(t.Line(8, 1), 40 + 5);
  EXPECT_DOUBLE_EQ(t.End(), 45);
  EXPECT_DOUBLE_EQ(t.Line(8, 20), 55 + 5);  // free again: drawn 55 to 75
  EXPECT_DOUBLE_EQ(t.End(), 75);
}

TEST(HandshakeTimelineTest, TakesAsManyLinesAsItsBufferHolds) {
  HandshakeTimeline t(10, 2);
  EXPECT_DOUBLE_EQ(t.Accept(0, 100), 0);    // drawn 0 to 100
  EXPECT_DOUBLE_EQ(t.Accept(1, 100), 1);    // waits: one in store
  EXPECT_DOUBLE_EQ(t.Accept(2, 100), 100);  // store full until the second starts
  EXPECT_DOUBLE_EQ(t.End(), 300);
}

}  // namespace
