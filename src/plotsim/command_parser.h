#pragma once
// Splits one CM-6470 command line into its commands.

#include <string>
#include <string_view>
#include <vector>

struct Command {
  std::string mnemonic;  // the first two characters, as received
  std::string args;      // the argument text after them
};

// Commands are separated by ";"; "#" repeats the previous mnemonic with new
// arguments (DA600 400#600 800 is two DA commands). Empty commands are skipped.
std::vector<Command> SplitLine(std::string_view line);

// Reads "%ld"-form integers separated by spaces or commas into out (at most max of
// them). Answers false when the text holds anything else or more than max numbers.
bool ParseNumbers(std::string_view text, long* out, int max, int* count);
