/*
 * Runs the standard-descriptor step before vecthin_main opens any file, then exits with its
 * status.
 */
#include "platform/standard_descriptors.h"
#include "vecthin/vecthin.h"

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  return vecthin_main(argc, argv);
}
