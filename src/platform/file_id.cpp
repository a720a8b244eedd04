/*
 * Reads device and inode with fstat or stat, so that files are compared by identity and not by
 * path.
 */
#include "platform/file_id.h"

#include <sys/stat.h>

namespace {

FileId IdOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

}  // namespace

bool FileIdOf(int descriptor, FileId* id) {
  struct stat st;
  if (fstat(descriptor, &st) != 0) return false;
  *id = IdOf(st);
  return true;
}

bool FileIdOf(const char* name, FileId* id) {
  struct stat st;
  if (stat(name, &st) != 0) return false;
  *id = IdOf(st);
  return true;
}

bool SameFile(const char* a, const char* b) {
  FileId x, y;
  // Both lookups must succeed first; two missing names are not the same file.
  return FileIdOf(a, &x) && FileIdOf(b, &y) && x == y;
}
