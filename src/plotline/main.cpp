#include <sys/stat.h>

#include "plotline/plotline.h"
#include "plotting/getopt.h"

namespace {

// "/" begins both an option word and an absolute path: a word that names an
// existing file or directory is a name. A lone "/" stays a (rejected) option word.
bool Exists(const char* word) {
  struct stat st;
  return word[1] != '\0' && stat(word, &st) == 0;
}

}  // namespace

int main(int ac, char** av) {
  cmdline::IsPathName = Exists;
  return plotline_main(ac, av);
}
