/*
 * Sets up descriptors and language before vecthin_main, whose status it returns.
 */
#include "platform/l10n.h"
#include "platform/standard_descriptors.h"
#include "vecthin/vecthin.h"

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  UseUserLanguage(ClassicLanguage::English);
  return vecthin_main(argc, argv);
}
