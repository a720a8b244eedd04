#include "plotting/getopt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using cmdline::getopt;
using cmdline::nextargv;
using cmdline::nextchar;

// Runs a parse of words (after the program name) for a number of calls and
// writes down each result: a letter, a letter with "(argument)", "-2 word" for a
// word left to the caller (who then steps past it, as a caller must), "-1", or
// "-3@n" with the index n of the word the parser stands on and "+" while it is
// still inside that word.
std::string Trace(const char* format, std::vector<const char*> words, int calls) {
  words.insert(words.begin(), "prog");
  int argc = static_cast<int>(words.size());
  words.push_back(nullptr);
  nextargv = 1;
  nextchar = nullptr;
  std::string trace;
  for (int i = 0; i < calls; i++) {
    const char* arg = "stale";
    int r = getopt(argc, words.data(), format, arg);
    if (!trace.empty()) trace += ' ';
    if (r > 0) {
      trace += static_cast<char>(r);
      if (arg) trace += std::string("(") + arg + ")";
    } else if (r == -2) {
      EXPECT_EQ(arg, nullptr);
      trace += std::string("-2 ") + words[nextargv];
      nextargv += 1;
    } else if (r == -3) {
      trace += "-3@" + std::to_string(nextargv) + (nextchar ? "+" : "");
    } else {
      EXPECT_EQ(nextchar, nullptr);
      trace += std::to_string(r);
    }
  }
  return trace;
}

TEST(Getopt, ResultsAndPositions) {
  struct Case {
    std::vector<const char*> words;
    int calls;
    const char* trace;
  } cases[] = {
      {{"-a", "-b", "x", "file"}, 4, "a b(x) -2 file -1"},
      {{"-ab", "x"}, 3, "a b(x) -1"},
      {{"-abx"}, 3, "a b(x) -1"},
      {{"/a", "/bx"}, 3, "a b(x) -1"},
      {{"file", "-a"}, 3, "-2 file a -1"},
      {{"-b", "-a"}, 2, "b(-a) -1"},
      {{"-b", "/"}, 2, "b(/) -1"},
      {{"-b"}, 3, "-3@2+ -1 -1"},
      {{"-a", "-b"}, 3, "a -3@3+ -1"},
      {{"-ca"}, 2, "-3@1+ a"},
      {{"-ac", "-a"}, 4, "a -3@1+ -3@1 a"},
      {{"-"}, 2, "-3@1 -3@1"},
      {{"/"}, 1, "-3@1"},
      {{"--a"}, 2, "-3@1 -3@1"},
      {{"-/a"}, 1, "-3@1"},
      {{"-:"}, 3, "-3@1+ -3@1 -3@1+"},
      {{"-A"}, 1, "-3@1+"},  // letters are case-sensitive
      {{}, 2, "-1 -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    EXPECT_EQ(Trace("ab:", c.words, c.calls), c.trace);
  }
}

TEST(Getopt, IndexGrowsWithEveryCallAfterTheEnd) {
  EXPECT_EQ(Trace("ab:", {"-a"}, 4), "a -1 -1 -1");
  EXPECT_EQ(nextargv, 5);
}

TEST(Getopt, StopsAtANullWordAndOnAWrappedIndex) {
  const char* words[] = {"prog", nullptr, "-a"};
  const char* arg = nullptr;
  nextargv = 1;
  nextchar = nullptr;
  EXPECT_EQ(getopt(3, words, "a", arg), -1);
  EXPECT_EQ(nextargv, 2);

  nextargv = INT16_MAX;
  nextchar = nullptr;
  EXPECT_EQ(getopt(3, words, "a", arg), -1);
  EXPECT_EQ(nextargv, INT16_MIN);
  EXPECT_EQ(getopt(3, words, "a", arg), -1);
}

TEST(Getopt, LettersFromTheUpperHalfAreNotResultCodes) {
  // As a signed char, 0xFF, 0xFE and 0xFD would read as the end, -2 and -3.
  const char* words[] = {"prog", "-\xFF\xFE\xFD", nullptr};
  const char* arg = nullptr;
  nextargv = 1;
  nextchar = nullptr;
  EXPECT_EQ(getopt(2, words, "\xFD\xFE\xFF", arg), 0xFF);
  EXPECT_EQ(getopt(2, words, "\xFD\xFE\xFF", arg), 0xFE);
  EXPECT_EQ(getopt(2, words, "\xFD\xFE\xFF", arg), 0xFD);
  EXPECT_EQ(getopt(2, words, "\xFD\xFE\xFF", arg), -1);
}

TEST(Getopt, TheProgramsFormat) {
  EXPECT_EQ(Trace("Hh?Fqvp:s:m:o:", {"-qv", "-oout.647", "a.plt", "/s", "1,1200", "-?"}, 6),
            "q v o(out.647) -2 a.plt s(1,1200) ?");
}

TEST(Getopt, LeavesTheCLibraryParserAlone) {
  // The C library's getopt stays callable beside ours.
  char prog[] = "prog", flag[] = "-x";
  char* argv[] = {prog, flag, nullptr};
  optind = 1;
  EXPECT_EQ(::getopt(2, argv, "x"), 'x');
}

TEST(Getopt, WordsThatArePathNamesAreNotOptions) {
  cmdline::IsPathName = [](const char* word) { return std::string(word) == "/home/a.plt"; };
  EXPECT_EQ(Trace("ab:", {"-a", "/home/a.plt", "/a", "/b/tmp/x"}, 4),
            "a -2 /home/a.plt a b(/tmp/x)");
  cmdline::IsPathName = nullptr;
  EXPECT_EQ(Trace("ab:", {"/home/a.plt"}, 1), "-3@1+");
}

}  // namespace
