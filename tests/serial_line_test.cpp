// plotline's serial line as a user meets it: the -s numbers, which device a port
// is, what opening it says when it fails, and what the device is left with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

const std::string kBanner = "Драйвер плоттера СМ-6470, v1.0     (c) 2026 CM-6470 driver suite\n" +
                            std::string(79, '-') + "\n";

RunResult Plotline(const TempDir& dir, std::vector<std::string> args,
                   std::vector<std::string> env = {}) {
  args.insert(args.begin(), "plotline");
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env = {"LC_ALL=C.UTF-8"};
  opt.env.insert(opt.env.end(), env.begin(), env.end());
  opt.timeout_seconds = 20;
  return run_program(args, opt);
}

TEST(SerialLine, NumbersTooLargeForTheirFieldAreABadArgument) {
  TempDir dir;
  write_file(dir / "a.plt", "IN;SP1;PD100,0;");
  // Each would wrap into a port or a speed that exists (65537 into COM1).
  for (const char* s : {"65537", "4294967297", "2,75136", "2,9600,65543"}) {
    SCOPED_TRACE(s);
    RunResult r = Plotline(dir, {"-s", s, "a.plt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, std::string("Неверный аргумент ключа -s `") + s +
                         "': число не помещается в поле\n\n");
  }
}

}  // namespace
