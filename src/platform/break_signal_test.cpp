/*
 * Raises real SIGINT and SIGTERM against the break classes and checks what is left afterwards. The
 * case that survives its signals runs in the test process; those that end in _exit run in the
 * child that EXPECT_EXIT starts, where the status and the text on standard error tell which
 * handler ran.
 */
#include "platform/break_signal.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t breaks = 0;

int CountAndGoOn() {
  breaks = breaks + 1;
  return 1;
}

int EndRun() {
  const char text[] = "cleaned\n";
  // Runs in signal context, where write may be called but stdio may not.
  ssize_t n = write(2, text, sizeof text - 1);
  (void)n;
  return 0;
}

void (*Disposition(int sig))(int) {
  struct sigaction sa {};
  sigaction(sig, nullptr, &sa);
  return sa.sa_handler;
}

TEST(BreakSignal, HandlesBothSignalsAndGivesBackTheOldDispositions) {
  // Ignored first, so that the check after the scope can tell a restored disposition from a reset
  // to SIG_DFL.
  signal(SIGTERM, SIG_IGN);
  breaks = 0;
  {
    BreakSignal brk(CountAndGoOn);
    ASSERT_TRUE(brk.Installed());
    raise(SIGINT);
    raise(SIGTERM);
    EXPECT_EQ(breaks, 2);
  }
  EXPECT_EQ(Disposition(SIGINT), SIG_DFL);
  EXPECT_EQ(Disposition(SIGTERM), SIG_IGN);
  signal(SIGTERM, SIG_DFL);
}

TEST(BreakSignalDeathTest, InnerHandlerGivesBackTheOuterOne) {
  // Status 7 needs the outer handler to have counted the signal and let the run go on; with EndRun
  // still current it would be 130.
  EXPECT_EXIT(
      {
        breaks = 0;
        BreakSignal outer(CountAndGoOn);
        { BreakSignal inner(EndRun); }
        raise(SIGINT);
        _exit(breaks == 1 ? 7 : 8);
      },
      testing::ExitedWithCode(7), "");
}

TEST(BreakSignalDeathTest, HandlerThatAnswersZeroEndsTheProgramWith128PlusTheSignal) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    EXPECT_EXIT(
        {
          BreakSignal brk(EndRun);
          raise(sig);
          _exit(3);  // not reached when the break ends the run
        },
        testing::ExitedWithCode(128 + sig), "^cleaned\n$");
  }
}

// Deferred, the first break is only marked; the second ends the run.
TEST(BreakSignalDeathTest, ADeferredBreakIsMarkedAndASecondOneEndsTheRun) {
  EXPECT_EXIT(
      {
        BreakSignal brk(EndRun);
        {
          DeferredBreak deferred;
          if (DeferredBreak::Pending() != 0) _exit(4);
          raise(SIGTERM);
          if (DeferredBreak::Pending() != SIGTERM) _exit(5);
          raise(SIGINT);
        }
        _exit(3);
      },
      testing::ExitedWithCode(128 + SIGINT), "^cleaned\n$");
  EXPECT_EXIT(
      {
        BreakSignal brk(EndRun);
        { DeferredBreak deferred; }
        raise(SIGTERM);  // no longer deferred
        _exit(3);
      },
      testing::ExitedWithCode(128 + SIGTERM), "^cleaned\n$");
}

}  // namespace
