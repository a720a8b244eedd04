// The programs' texts in the user's language.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

RunResult RunIn(const std::vector<std::string>& args, const std::string& locale) {
  RunOptions opt;
  opt.env = {"LANGUAGE=", "LC_MESSAGES=", "LANG=", "LC_ALL=" + locale};
  return run_program(args, opt);
}

const char* const kLocales[] = {"C.UTF-8", "C", "en_US.UTF-8", "ru_RU.UTF-8"};

TEST(Languages, VersionAnswersInEveryLocale) {
  for (const char* program : {"plotsim", "vecthin"}) {
    for (const char* locale : kLocales) {
      SCOPED_TRACE(std::string(program) + " " + locale);
      RunResult r = RunIn({program, "--version"}, locale);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, std::string(program) +
                           " (CM-6470 driver suite) 1.0\n"
                           "Copyright (c) 2026 the CM-6470 driver suite authors\n"
                           "MIT License: free to use, copy, change and give away, without "
                           "warranty.\n");
      EXPECT_EQ(r.err, "");
    }
  }
}

// The full help names every option, the additions too, on the standard output.
TEST(Languages, HelpListsEveryOption) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> options;
  } cases[] = {
      {{"vecthin", "--help"}, {"-x ", "-O ", "-T mm ", "-h, -? ", "--help ", "--version "}},
      {{"vecthin", "-x", "-O", "--help"}, {"-x ", "-O "}},
      {{"plotsim", "--help"},
       {"--baud ", "--com ", "--render ", "--record ", "--fast ", "--motion ", "--link ",
        "--keep ", "--quiet ", "--idle-ready ", "--repeat-every ", "--junk-every ",
        "--silent-after ", "--hangup-after ", "--help ", "--version "}},
  };
  for (const auto& c : cases) {
    for (const char* locale : kLocales) {
      SCOPED_TRACE(c.args[0] + " " + c.args.back() + " " + locale);
      RunResult r = RunIn(c.args, locale);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      for (const std::string& o : c.options) EXPECT_NE(r.out.find(o), std::string::npos) << o;
    }
  }
}

}  // namespace
