// What plotline and vecthin make of hostile drawings and inputs: messages that
// cannot reach the terminal raw, nor flood it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

RunResult RunIn(const TempDir& dir, std::vector<std::string> args, const std::string& input = "") {
  RunOptions opt;
  opt.env = {"LC_ALL=C.UTF-8"};
  opt.cwd = dir.path();
  opt.input = input;
  opt.timeout_seconds = 30;
  return run_program(args, opt);
}

// Labels whose bytes above 127 would reach the terminal: 0x9B is its CSI.
std::string CraftedLabels(int count) {
  std::string text = "SP1;PA0,0;";
  for (int i = 0; i < count; ++i) text += "LB\x9b[2J\x03";
  return text + "SP9;";
}

TEST(HostileFile, LabelBytesAreShownAsCodesAndRepeatsCounted) {
  TempDir dir;
  write_file(dir / "crafted.plt", CraftedLabels(25));
  std::string labels;
  for (int i = 0; i < 10; ++i) labels += "Illegal char in string: \\x9b replaced by blank!\n";
  const std::string summary =
      "15 more like this not shown: Illegal char in string: \\x9b replaced by blank!\n";

  RunResult v = RunIn(dir, {"vecthin", "crafted.plt"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.err, "crafted.plt ->> crafted.vth\n" + labels +
                       "Illegal pen number 9: replaced by 1\n" + summary);

  RunResult p = RunIn(dir, {"plotline", "-q", "-o", "out.647", "crafted.plt"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, labels + summary);
}

}  // namespace
