/*
 * Reads a block of path=value lines from a file and answers queries from it. The constructor loads
 * the block and uses Lookup to find the translation, which Query then puts into the path of the
 * value it wants. A block without a usable translation is dropped again, so hasBlock alone tells
 * whether a query is worth looking up.
 */
#include "plotdesk/versioninfo.h"

#include <QFile>

VersionInfo::VersionInfo(const QString& module) {
  QFile file(module);
  if (!file.open(QIODevice::ReadOnly)) return;
  block = file.readAll();
  if (block.isEmpty()) return;
  hasBlock = true;
  QString list;
  const QStringList words = Lookup("\\VarFileInfo\\Translation", &list)
                                ? list.split(' ', Qt::SkipEmptyParts)
                                : QStringList();
  bool language = false, codePage = false;
  if (words.size() >= 2) {
    const unsigned lang = words[0].toUInt(&language, 16), page = words[1].toUInt(&codePage, 16);
    // toUInt takes numbers wider than 16 bits, which would spill over in the packing below: "0409
    // 04e4" gives 0x040904E4.
    language = language && lang <= 0xFFFF;
    codePage = codePage && page <= 0xFFFF;
    translation = lang << 16 | page;
  }
  if (!language || !codePage) {
    block.clear();
    hasBlock = false;
    translation = 0;
  }
}

bool VersionInfo::Lookup(const QString& path, QString* value) const {
  for (const QByteArray& line : block.split('\n')) {
    const QString text = QString::fromUtf8(line);
    // Splits at the first '=', so a value may hold more of them.
    const int eq = text.indexOf('=');
    // Windows compares the keys of a version block without regard to case.
    if (eq < 0 || text.left(eq).compare(path, Qt::CaseInsensitive) != 0) continue;
    *value = text.mid(eq + 1);
    return true;
  }
  return false;
}

bool VersionInfo::Query(const char* key, QString* value) const {
  if (!hasBlock) return false;
  const QString path = QString::asprintf("\\StringFileInfo\\%08lx\\%s",
                                         static_cast<unsigned long>(translation), key);
  return Lookup(path, value);
}
