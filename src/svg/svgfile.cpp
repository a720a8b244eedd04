#include "svg/svgfile.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/l10n.h"

namespace {

constexpr std::size_t kChunk = 64 << 10;

bool IsGzip(std::string_view s) {
  return s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0x1f &&
         static_cast<unsigned char>(s[1]) == 0x8b;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A tag, a declaration, a comment or a DOCTYPE first (after a byte order mark
// and blanks): no HPGL or CM-6470 file begins so. Whatever its root, the SVG
// reader reads it, and tells one that is not svg rather than let it pass for
// HPGL that draws nothing.
bool BeginsAsXml(std::string_view s) {
  // UTF-16, as some Windows programs save XML, by its byte order mark; the
  // reader decodes it.
  const std::string_view head = s.substr(0, 4);
  if (head == std::string_view("\xFF\xFE<\0", 4) || head == std::string_view("\xFE\xFF\0<", 4))
    return true;
  std::size_t i = s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  if (i + 1 >= s.size() || s[i] != '<') return false;
  const char next = s[i + 1];
  return next == '?' || next == '!' || IsNameStart(next);
}

struct Inflater {
  z_stream z{};
  bool ready = false;
  bool ended = false;  // at the end of a member: a stream cut off short of it is damaged
  Inflater() { ready = inflateInit2(&z, 16 + MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

// As much of the inflated stream as `limit` takes; false on a broken stream.
bool Inflate(std::string_view in, std::string& out, std::size_t limit, Inflater& inf) {
  inf.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  inf.z.avail_in = static_cast<uInt>(in.size());
  char buf[kChunk];
  while (inf.z.avail_in > 0 && out.size() < limit) {
    inf.z.next_out = reinterpret_cast<Bytef*>(buf);
    inf.z.avail_out = sizeof buf;
    const int rc = inflate(&inf.z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - inf.z.avail_out);
    if (rc == Z_STREAM_END) {
      inf.ended = true;
      // Concatenated members, as gzip writes them, go on.
      if (inf.z.avail_in == 0 || inflateReset(&inf.z) != Z_OK) return true;
      inf.ended = false;
      continue;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
    if (rc == Z_BUF_ERROR && inf.z.avail_in > 0 && sizeof buf == inf.z.avail_out) return false;
  }
  return true;
}

}  // namespace

bool LooksLikeSvg(const unsigned char* bytes, std::size_t size) {
  std::string_view s(reinterpret_cast<const char*>(bytes), size);
  return IsGzip(s) || BeginsAsXml(s);
}

SvgText ReadSvgText(std::FILE* file) {
  SvgText t;
  std::rewind(file);
  std::string raw;
  char buf[kChunk];
  std::size_t n;
  Inflater inf;
  bool gzip = false, first = true;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) {
    if (first) gzip = IsGzip(std::string_view(buf, n));
    first = false;
    if (gzip) {
      if (!inf.ready) {
        t.failure = N_("не хватает памяти");
        return t;
      }
      if (!Inflate(std::string_view(buf, n), t.bytes, kMaxSvgBytes + 1, inf)) {
        t.failure = N_("сжатый файл поврежден");
        return t;
      }
    } else {
      t.bytes.append(buf, n);
    }
    if (t.bytes.size() > kMaxSvgBytes) {
      t.failure = N_("документ больше 256 МБ");
      t.bytes.clear();
      return t;
    }
  }
  if (std::ferror(file)) {
    t.readError = errno ? errno : EIO;
  } else if (gzip && !inf.ended) {
    t.failure = N_("сжатый файл поврежден");
    t.bytes.clear();
  } else if (gzip && !BeginsAsXml(t.bytes)) {
    // Any gzip stream is taken for SVG: a compressed HPGL file would otherwise
    // be told by the XML parser's first complaint about its text.
    t.failure = N_("в сжатом файле не документ SVG");
    t.bytes.clear();
  }
  return t;
}
