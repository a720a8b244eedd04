#pragma once

#include "plotting/serialparams.h"

// Results of Save.
enum SaveResult {
  kSaveNotCreated = 0,  // the output file could not be created; the caller ends the message
  kSaveDone = 1,        // saved, or broken off by a key
  kSaveFailed = 2,      // reported already: the input, the output's name or a write failed
};

// Writes the CM-6470 command stream of state's HPGL file into the file `name`, one
// "." on the standard output per instruction; any key breaks off ("Aborted").
int Save(const DriverState& state, const char* name);
