#include "plotsim/pacer.h"

#include <gtest/gtest.h>

namespace {

TEST(Pacer, BytesFollowEachOtherAtTenBitsEach) {
  Pacer p(9600, false);
  const int64_t byte = 10'000'000'000LL / 9600;
  EXPECT_EQ(p.ByteNs(), byte);
  // A burst seen at once arrives one byte time after another.
  EXPECT_EQ(p.Arrival(1000), 1000 + byte);
  EXPECT_EQ(p.Arrival(1000), 1000 + 2 * byte);
  // A byte handed over while the line is still busy waits for it.
  EXPECT_EQ(p.Arrival(1000 + byte), 1000 + 3 * byte);
  // After a pause the line starts afresh from the moment the byte is seen.
  EXPECT_EQ(p.Arrival(5'000'000'000LL), 5'000'000'000LL + byte);
}

TEST(Pacer, FastModeDoesNotWait) {
  Pacer p(9600, true);
  EXPECT_EQ(p.Arrival(77), 77);
  EXPECT_EQ(p.Arrival(77), 77);
  EXPECT_EQ(p.ByteNs(), 0);
}

}  // namespace
