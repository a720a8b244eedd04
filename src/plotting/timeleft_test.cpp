#include "plotting/timeleft.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TimeLeftTest : public ::testing::Test {
 protected:
  double now = 1000;
  TimeLeft::Clock clock = [this] { return now; };
};

TEST_F(TimeLeftTest, GoesByTheModelAtFirst) {
  TimeLeft t(1000, 600, clock);
  t.Start();
  EXPECT_EQ(t.Percent(), 0);
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 600);
  now += 10;
  t.Confirmed(0, 0);  // nothing confirmed yet, asked again and again
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 590);  // counts down between replies
  now += 5000;
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 0);
}

TEST_F(TimeLeftTest, LeansOnTheMeasuredPace) {
  TimeLeft t(1000, 600, clock);
  t.Start();
  // A sixth done in the model's 100 s took 150 s: the rest 1.5 times the model's.
  now += 150;
  t.Confirmed(250, 100);
  EXPECT_EQ(t.Percent(), 25);
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 500 * 1.5);
  now += 50;
  t.Confirmed(250, 100);
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 500 * 1.5 - 50);
  // Early on the model counts for more: after 30 s of its 60 s of trust, halfway.
  TimeLeft early(1000, 600, clock);
  early.Start();
  now += 60;
  early.Confirmed(100, 30);
  EXPECT_DOUBLE_EQ(early.SecondsLeft(), 570 * 1.5);
}

// A plotter that stops answering (paused, out of paper) counts down to what the
// rest takes after the line it was given, and holds there.
TEST_F(TimeLeftTest, HoldsWhatFollowsTheAwaitedLineWhileNoReplyComes) {
  TimeLeft t(1000, 600, clock);
  t.Start();
  t.Confirmed(0, 0, 5);  // the first line's reply is due at the model's 5 s
  now += 100;
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 595);
  // The reply came late: the pace is 110 s against the model's 60.
  now += 10;
  t.Confirmed(100, 60, 120);
  const double pace = 110.0 / 60;
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 540 * pace);
  now += 10000;
  t.Confirmed(100, 60, 120);
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 480 * pace);
  t.Confirmed(1000, 600, 0);
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 0);
}

TEST_F(TimeLeftTest, NeverLessThanTheLineNeedsForTheRest) {
  // A plotter ten times faster than its model: the pace alone says 30 s are
  // left, but the 750 bytes still to go take 78 s at 96 baud.
  TimeLeft fast(1000, 400, clock, 96);
  fast.Start();
  now += 10;
  fast.Confirmed(250, 100);
  EXPECT_DOUBLE_EQ(fast.SecondsLeft(), 750 * 10.0 / 96);
  now += 1;
  EXPECT_DOUBLE_EQ(fast.SecondsLeft(), 750 * 10.0 / 96 - 1);  // counts down
  // Where the model's time is the longer, the line's changes nothing.
  TimeLeft slow(1000, 600, clock, 9600);
  slow.Start();
  now += 150;
  slow.Confirmed(250, 100);
  EXPECT_DOUBLE_EQ(slow.SecondsLeft(), 500 * 1.5);
}

TEST_F(TimeLeftTest, ShowsAHundredPercentOnlyWhenAllIsConfirmed) {
  TimeLeft t(1000, 10, clock);
  t.Start();
  t.Confirmed(999, 9);
  EXPECT_EQ(t.Percent(), 99);
  t.Confirmed(1000, 10);
  EXPECT_EQ(t.Percent(), 100);
  EXPECT_DOUBLE_EQ(t.SecondsLeft(), 0);
}

TEST_F(TimeLeftTest, RefreshesAFewTimesASecond) {
  TimeLeft t(1000, 10, clock);
  std::string shown;
  for (int ms = 0; ms < 1000; ms += 50) {
    now = 1000 + ms / 1000.0;
    shown += t.Due() ? '1' : '0';
  }
  EXPECT_EQ(shown, "10000100001000010000");
}

}  // namespace
