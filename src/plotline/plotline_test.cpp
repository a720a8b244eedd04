/*
 * Runs each scenario in a child process that raises a real signal under a BreakSignal, then checks
 * the exit status and the exact error output.
 */
#include "plotline/plotline.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/break_signal.h"
#include "plotline/irqcom.h"

namespace {

void RemoveDriver() {
  const char text[] = "driver removed\n";
  ssize_t n = write(2, text, sizeof text - 1);
  (void)n;
}

TEST(Abort6470DeathTest, BreakRunsTheRegisteredCleanUpAndEndsWith128PlusTheSignal) {
  // If the signal failed to end the process, _exit(3) would run, and 3 cannot be mistaken for 128
  // + 2 = 130.
  EXPECT_EXIT(
      {
        BreakSignal brk(abort6470);
        EControl << RemoveDriver;
        raise(SIGINT);
        _exit(3);
      },
      testing::ExitedWithCode(128 + SIGINT),
      "^Special controls cleaned \\(0\\)\ndriver removed\n$");
}

TEST(Abort6470DeathTest, BreakWithNothingRegisteredOnlyEndsTheRun) {
  EXPECT_EXIT(
      {
        BreakSignal brk(abort6470);
        raise(SIGTERM);
        _exit(3);
      },
      testing::ExitedWithCode(128 + SIGTERM), "^$");
}

}  // namespace
