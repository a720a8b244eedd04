#pragma once
// SVG files as bytes: telling them from other drawings by their content, and
// reading them whole, gzip-compressed (.svgz) or not.

#include <cstddef>
#include <cstdio>
#include <string>

// Longest document read, inflated: a document larger than this is refused.
constexpr std::size_t kMaxSvgBytes = std::size_t{256} << 20;

// True when the bytes begin an XML document (a tag, the XML declaration, a
// comment or a DOCTYPE, after a byte order mark and blanks; in UTF-16 after its
// byte order mark), or a gzip stream:
// no other drawing begins so or comes compressed. One whose root is not svg,
// or a broken stream, is better told as such by the SVG reader than read as
// HPGL that draws nothing.
bool LooksLikeSvg(const unsigned char* bytes, std::size_t size);

struct SvgText {
  std::string bytes;
  int readError = 0;    // an errno value: reading the file failed
  // Why the text is not usable (too large, a broken gzip stream), marked for
  // translation; null when it is.
  const char* failure = nullptr;
};

// The whole file from its start, inflated when it is gzip-compressed.
SvgText ReadSvgText(std::FILE* file);
