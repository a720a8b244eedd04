#pragma once

#include "plotting/outputjob.h"
#include "plotline/driverstate.h"

enum class SaveResult {
  NotCreated,  // the output file could not be created; the caller ends the message
  Done,        // saved, or broken off by a key
  Failed,      // reported already: the input, the output's name or a write failed
};

// Writes the CM-6470 command stream of the job (state's file) into the file
// `name`, one "." on the standard output per instruction; any key breaks off
// ("Aborted").
SaveResult Save(const DriverState& state, OutputJob& job, const char* name);
