/*
 * Checks the rebuilt command and its quoting against literal expected strings. The cuts are passed
 * in by hand as word, letter index and next-word flag, so no option parsing takes part. ShellWord
 * is also called directly, with explicit codesets where control characters matter, so those
 * results do not depend on the locale of the test run.
 */
#include "plotline/resumecommand.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ResumeCommandTest, PutsItsOwnLineInPlaceOfTheRunsResume) {
  struct Cut {
    int word;
    std::size_t at;
    bool next;
  };
  struct Case {
    std::vector<const char*> av;
    std::vector<Cut> cuts;
    const char* command;
  } cases[] = {
      {{"plotline", "-s", "2,9600", "a.plt"}, {}, "plotline -r 37 -s 2,9600 a.plt"},
      {{"plotline", "-r", "5", "a.plt"}, {{1, 1, true}}, "plotline -r 37 a.plt"},
      {{"plotline", "-r5", "-q", "a.plt"}, {{1, 1, false}}, "plotline -r 37 -q a.plt"},
      {{"plotline", "-qr", "5", "a.plt"}, {{1, 2, true}}, "plotline -r 37 -q a.plt"},
      {{"./plotline", "-r1", "/r2", "x y.plt"},
       {{1, 1, false}, {2, 1, false}},
       "./plotline -r 37 'x y.plt'"},
      {{"plotline", "it's.plt"}, {}, "plotline -r 37 'it'\\''s.plt'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ResumeCommand r(static_cast<int>(c.av.size()), c.av.data());
    // Cuts are applied one after another to the same object. With "-r1" and "/r2" both words must
    // go, which works because the first cut leaves the second word's index unchanged.
    for (const Cut& cut : c.cuts) r.CutResume(cut.word, cut.at, cut.next);
    EXPECT_EQ(r.For(37), c.command);
  }
}

// A port's device given for the one run goes with the command, its value quoted
// as a word, the assignment itself bare.
TEST(ResumeCommandTest, SetsThePortsVariableAgain) {
  const char* av[] = {"plotline", "-s", "3,9600", "a.plt"};
  ResumeCommand r(4, av);
  r.Environment("CM6470_COM3", "/dev/serial/by-id/usb-Plotter Port");
  EXPECT_EQ(r.For(37),
            "CM6470_COM3='/dev/serial/by-id/usb-Plotter Port' plotline -r 37 -s 3,9600 a.plt");
  // Whoever prints the number separately must get the same command as For, so the two halves are
  // joined here and compared.
  EXPECT_EQ(r.Head() + "37" + r.Tail(), r.For(37));
}

TEST(ResumeCommandTest, QuotesWordsAShellWouldSplitOrExpand) {
  EXPECT_EQ(ShellWord("COM2:9600,7,e,1"), "COM2:9600,7,e,1");
  EXPECT_EQ(ShellWord(""), "''");
  EXPECT_EQ(ShellWord("a*b"), "'a*b'");
  EXPECT_EQ(ShellWord("$HOME"), "'$HOME'");
  EXPECT_EQ(ShellWord("чертеж.plt"), "'чертеж.plt'");
}

// The same byte can be a control in one codeset and a letter in another, so each case names its
// own. In UTF-8 the pair C2 9B is a single control character, and both of its bytes are written as
// codes.
TEST(ResumeCommandTest, WritesControlCharactersAsCodes) {
  struct Case {
    const char* codeset;
    std::string word, quoted;
  } cases[] = {
      {"UTF-8", "a\x1b]0;x\x07.plt", "$'a\\x1b]0;x\\x07.plt'"},
      {"UTF-8", "it's\\\n", "$'it\\'s\\\\\\x0a'"},
      {"UTF-8", "ч\xc2\x9b.1", "$'ч\\xc2\\x9b.1'"},
      // Bytes the codeset cannot read are the name's all the same: kept.
      {"ANSI_X3.4-1968", "ч\t", "$'ч\\x09'"},
      {"ANSI_X3.4-1968", "ч 1", "'ч 1'"},
      // In CP866 0x9B is a letter.
      {"IBM866", "\x9b\x7f", "$'\x9b\\x7f'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset + (": " + c.word));
    EXPECT_EQ(ShellWord(c.word, c.codeset), c.quoted);
  }
}

}  // namespace
