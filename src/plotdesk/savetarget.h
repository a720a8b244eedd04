#pragma once
// The file a save writes to, opened before the output is prepared but emptied
// only once the output goes ahead: a save given up while it is being prepared
// leaves an existing file as it was, and removes a file that it created itself.

#include <QByteArray>
#include <QString>
#include <cstdio>

#include "platform/file_id.h"

class SaveTarget {
 public:
  // Opens or creates the file for writing, as "wb" would, but leaves its bytes.
  explicit SaveTarget(const QString& name);
  // Unless kept: closes the stream (when nobody took it) and removes the file if
  // this attempt created it and the name still leads to it.
  ~SaveTarget();
  SaveTarget(const SaveTarget&) = delete;
  SaveTarget& operator=(const SaveTarget&) = delete;

  // The open file as a stream for the caller to own and close; null when the
  // file could not be opened or created.
  std::FILE* Release();
  // The output goes ahead: empties a regular file, which then stays. False when
  // an old file could not be emptied (its tail would outlast the new bytes).
  bool Keep();
  bool Kept() const { return kept; }

 private:
  QByteArray name;
  std::FILE* stream = nullptr;  // until released
  int fd = -1;
  bool created = false;
  bool kept = false;
  FileId id;
};
