#include "platform/l10n.h"
#include "platform/standard_descriptors.h"
#include "vecthin/vecthin.h"

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  UseUserLanguage();
  return vecthin_main(argc, argv);
}
