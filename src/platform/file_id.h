#pragma once
// The identity of a file (its device and inode), to tell whether two names, or a
// name and an open descriptor, lead to the same file: another path, a link.

#include <sys/types.h>

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

// False, with `id` untouched, when the descriptor or name has no file behind it.
bool FileIdOf(int descriptor, FileId* id);
bool FileIdOf(const char* name, FileId* id);

// Both names lead to one existing file.
bool SameFile(const char* a, const char* b);
