#pragma once
// The version information that the build puts into the program: a block of
// "path=value" lines, one per value, looked up by the same paths as on Windows
// ("\StringFileInfo\040904e4\ProductName"), through the block's first translation.

#include <QByteArray>
#include <QString>
#include <cstdint>

class VersionInfo {
 public:
  // The program's own block.
  static QString ModuleFile() { return QStringLiteral(":/version/1"); }

  // Reads the block of the module file; without one, or without a translation list,
  // every query fails.
  explicit VersionInfo(const QString& module = ModuleFile());

  // The value of a key such as "ProductName" in the first translation's strings.
  bool Query(const char* key, QString* value) const;
  bool HasBlock() const { return hasBlock; }
  // Language in the high 16 bits, code page in the low ones: 0x040904E4.
  uint32_t Translation() const { return translation; }

 private:
  bool Lookup(const QString& path, QString* value) const;

  QByteArray block;
  bool hasBlock = false;
  uint32_t translation = 0;
};
