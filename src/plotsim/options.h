#pragma once
// plotsim's command line.

#include <string>
#include <vector>

#include "plotsim/emulator.h"

struct Options {
  EmulatorConfig emulator;
  int com = 2;
  std::string render;
  std::string record;
  std::string link;
  bool keep = false;
  bool quiet = false;
  std::vector<std::string> command;  // run against the emulator; empty: serve alone
};

extern const char* const kUsage;  // marked for the catalogue: show Tr(kUsage)

enum class Parsed { kRun, kHelp, kVersion, kError };

// Reads the options before "--" or the first operand; the rest is the command.
Parsed ParseOptions(int argc, char** argv, Options* o, std::string* error);
