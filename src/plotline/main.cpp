#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/l10n.h"
#include "platform/standard_descriptors.h"
#include "plotline/plotline.h"
#include "plotting/getopt.h"

namespace {

// "/" begins both an option word and an absolute path. A word is a name when it
// names an existing file or directory, or when its first component is an
// existing directory (a missing drawing is then reported as missing, while
// "/o/tmp/x.647" stays the option o). A lone "/" stays a (rejected) option word.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPath(const char* word) {
  struct stat st;
  if (word[1] == '\0') return false;
  if (stat(word, &st) == 0) return true;
  const char* second = strchr(word + 1, '/');
  return second && IsDirectory(std::string(word, second));
}

}  // namespace

int main(int ac, char** av) {
  HoldClosedStandardDescriptors();
  UseUserLanguage();
  cmdline::IsPathName = IsPath;
  return plotline_main(ac, av);
}
