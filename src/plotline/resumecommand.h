#pragma once
// The command that goes on with a plot from a given line: this run's own words,
// with -r LINE in place of any -r the run had.

#include <string>
#include <vector>

#include "platform/console_text.h"

class ResumeCommand {
 public:
  ResumeCommand(int ac, const char* const* av);

  // The -r option stood in word `word` at `at` (the index of its letter) and took
  // its argument from the rest of the word or, when nextWord, from the next word.
  void CutResume(int word, std::size_t at, bool nextWord);
  // The run took its port's device from the environment: the command sets the
  // variable again, since it may have been given for the one run only.
  void Environment(const std::string& name, const std::string& value);

  // The variable set, the program, -r LINE and the other words, each quoted for a
  // POSIX shell where it needs to be.
  std::string For(unsigned long line) const;
  // The text before the line number (ending with "-r ") and after it.
  std::string Head() const;
  std::string Tail() const;

 private:
  std::string assignment;  // "NAME=value ", or empty
  std::vector<std::string> words;
  std::vector<bool> cut;
};

// word as a POSIX shell reads it back: unchanged when it holds only plain
// characters, else in single quotes. A word with control characters of codeset
// (an escape sequence in a file name) is written $'...' with those as \xNN, so
// that the hint neither drives the terminal nor loses them.
std::string ShellWord(const std::string& word, const char* codeset = LocaleCodeset());
