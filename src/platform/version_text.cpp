/*
 * Builds the --version text; CM6470_VERSION must be a string literal, and only the licence passes
 * through Tr.
 */
#include "platform/version_text.h"

#include "platform/l10n.h"

std::string VersionText(const char* program) {
  return std::string(program) + " (CM-6470 driver suite) " CM6470_VERSION "\n" +
         Tr("Copyright (c) 2026 the CM-6470 driver suite authors\n"
            "MIT License: free to use, copy, change and give away, without warranty.\n");
}
