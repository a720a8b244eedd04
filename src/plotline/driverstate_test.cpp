/*
 * Checks that a state keeps its own copy of the name through construction, reassignment and
 * copying, and that its conversions reach the paper and line settings stored inside it.
 */
#include "plotline/driverstate.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverState, OwnsACopyOfTheName) {
  Paper paper(0, 0, 420, 297, 1, 1, 1, 1);
  SerialParams sio(1, 9600, 7, SerialParams::Even, 1, 0);
  char name[] = "a.plt";
  DriverState state(paper, sio, name);
  name[0] = 'b';
  EXPECT_STREQ(state, "a.plt");

  state = "second.plt";
  EXPECT_STREQ(state, "second.plt");
  state = static_cast<const char*>(state);  // assigning its own name keeps it
  EXPECT_STREQ(state, "second.plt");

  DriverState copy = state;
  EXPECT_NE(static_cast<const char*>(copy), static_cast<const char*>(state));
  EXPECT_STREQ(copy, "second.plt");

  // Dropping the name here must leave the earlier copy's name readable.
  state = static_cast<const char*>(nullptr);
  EXPECT_EQ(static_cast<const char*>(state), nullptr);
  EXPECT_STREQ(copy, "second.plt");
}

TEST(DriverState, GivesThePaperAndTheSettingsInPlace) {
  DriverState state(Paper(0, 0, 420, 297, 1, 2, 3, 4),
                    SerialParams(1, 9600, 7, SerialParams::Even, 1, 0));
  EXPECT_EQ(static_cast<const char*>(state), nullptr);
  const Paper& paper = state;
  EXPECT_EQ(paper.MBottom, 3);
  EXPECT_EQ(paper.MTop, 4);
  // The conversion gives a reference to sio itself, so the text changes the stored settings; the
  // parts it leaves out still read 7,e,1.
  static_cast<SerialParams&>(state) = "1,1200";
  EXPECT_STREQ(state.sio, "COM1:1200,7,e,1");
}

}  // namespace
