/*
 * Checks ParseOptions from argument words to filled-in Options or exact error text. Parse builds
 * the argv that main would get, and each test calls it with fresh Options, since parsing only
 * overwrites what the words mention.
 */
#include "plotsim/options.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// argv points into the strings of words, so words must be complete before the first pointer is
// taken: a later push_back could move them. The closing null is not counted in argc, just as for
// main. Options holds its own string copies and so outlives words.
Parsed Parse(std::initializer_list<const char*> args, Options* o, std::string* error) {
  std::vector<std::string> words = {"plotsim"};
  for (const char* a : args) words.push_back(a);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return ParseOptions(static_cast<int>(words.size()), argv.data(), o, error);
}

// Mixes short and long spellings. The -q after "--" must land in the command, not be read as
// plotsim's own.
TEST(Options, ReadsSettingsFaultsAndTheCommand) {
  Options o;
  std::string error;
  ASSERT_EQ(Parse({"-b",       "2400",           "--com", "3",
                   "--render", "a.svg",          "-o",    "a.647",
                   "--fast",   "--repeat-every", "4",     "--junk-every",
                   "2",        "--silent-after", "0",     "--hangup-after",
                   "9",        "--idle-ready",   "250",   "-k",
                   "--",       "plotline",       "-q",    "x.plt"},
                  &o, &error),
            Parsed::kRun)
      << error;
  EXPECT_EQ(o.emulator.baud, 2400);
  EXPECT_EQ(o.com, 3);
  EXPECT_EQ(o.render, "a.svg");
  EXPECT_EQ(o.record, "a.647");
  EXPECT_TRUE(o.emulator.fast);
  EXPECT_TRUE(o.keep);
  EXPECT_EQ(o.emulator.idleMs, 250);
  EXPECT_EQ(o.emulator.faults.repeatEvery, 4);
  EXPECT_EQ(o.emulator.faults.junkEvery, 2);
  EXPECT_EQ(o.emulator.faults.silentAfter, 0);
  EXPECT_EQ(o.emulator.faults.hangupAfter, 9);
  EXPECT_EQ(o.command, (std::vector<std::string>{"plotline", "-q", "x.plt"}));
}

// Without "--", the first operand alone must end the options, or getopt would reorder the words
// and take -q itself. The two faults default to -1 because 0 already means "from the start".
TEST(Options, DefaultsAndACommandWithoutDashes) {
  Options o;
  std::string error;
  ASSERT_EQ(Parse({"plotline", "-q"}, &o, &error), Parsed::kRun);
  EXPECT_EQ(o.emulator.baud, 9600);
  EXPECT_EQ(o.com, 2);
  EXPECT_FALSE(o.emulator.fast);
  EXPECT_EQ(o.emulator.faults.silentAfter, -1);
  EXPECT_EQ(o.emulator.faults.hangupAfter, -1);
  EXPECT_FALSE(o.emulator.motion);
  EXPECT_EQ(o.command, (std::vector<std::string>{"plotline", "-q"}));
}

// Only down and buffer are given; the other five keys must keep their defaults.
TEST(Options, TakesAMotionModel) {
  Options o;
  std::string error;
  ASSERT_EQ(Parse({"--motion", "down=50,buffer=1"}, &o, &error), Parsed::kRun) << error;
  EXPECT_TRUE(o.emulator.motion);
  EXPECT_EQ(FormatMotion(o.emulator.motionParams),
            "down=50,up=200,accel=2000,lift=0.03,drop=0.03,pen=2,buffer=1");
  Options d;
  ASSERT_EQ(Parse({"-m", "default"}, &d, &error), Parsed::kRun) << error;
  EXPECT_TRUE(d.emulator.motion);
  EXPECT_EQ(FormatMotion(d.emulator.motionParams), FormatMotion(MotionParams()));
}

// Messages name the option as it was typed, -b or --com. The "-1" is taken as the value of
// --silent-after, not as another option, and then fails the range.
TEST(Options, RefusesBadValues) {
  struct Case {
    std::initializer_list<const char*> args;
    const char* error;
  } cases[] = {
      {{"--com", "9"}, "bad value \"9\" for --com (1 to 8)"},
      {{"-b", "fast"}, "bad value \"fast\" for -b (50 to 4000000)"},
      {{"--repeat-every", "0"}, "bad value \"0\" for --repeat-every (1 to 1000000000)"},
      {{"--silent-after", "-1"}, "bad value \"-1\" for --silent-after (0 to 1000000000)"},
      {{"--render"}, "option --render needs a value"},
      {{"-x"}, "unknown option -x"},
      {{"-m", "down=1,fast=2"},
       "bad motion model \"down=1,fast=2\": \"fast=2\" is not key=value of down, up, accel, "
       "lift, drop, pen, buffer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Options o;
    std::string error;
    EXPECT_EQ(Parse(c.args, &o, &error), Parsed::kError);
    EXPECT_EQ(error, c.error);
  }
  Options o;
  std::string error;
  EXPECT_EQ(Parse({"-h"}, &o, &error), Parsed::kHelp);
}

}  // namespace
