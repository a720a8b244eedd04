/*
 * Copies a run's settings member by member but duplicates the name on the heap, so that each state
 * frees only its own copy; construction and copying both hand the name to the const char*
 * assignment.
 */
#include "plotline/driverstate.h"

#include <cstdlib>
#include <cstring>

DriverState::DriverState(const Paper& p, const SerialParams& s, const char* name)
    : paper(p), sio(s) {
  if (name) *this = name;
}

// filename is already null here from its member initialiser, so the assignment has nothing old to
// free.
DriverState::DriverState(const DriverState& other)
    : paper(other.paper), sio(other.sio), options(other.options) {
  *this = other.filename;
}

DriverState& DriverState::operator=(const DriverState& other) {
  if (this != &other) {
    paper = other.paper;
    sio = other.sio;
    options = other.options;
    *this = other.filename;
  }
  return *this;
}

DriverState::~DriverState() { free(filename); }

DriverState& DriverState::operator=(const char* name) {
  // Copy before releasing: name may be our own copy.
  char* copy = name ? strdup(name) : nullptr;
  free(filename);
  filename = copy;
  return *this;
}
