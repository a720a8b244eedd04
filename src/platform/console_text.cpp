#include "platform/console_text.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdint>

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd; }

 private:
  iconv_t cd;
};

// "UTF-8", "utf8" and "Utf_8" alike: "utf8".
std::string CodesetName(const char* codeset) {
  std::string name;
  for (const char* p = codeset; *p; p++) {
    if (isalnum(static_cast<unsigned char>(*p))) name += static_cast<char>(tolower(*p));
  }
  return name;
}

bool IsUtf8(const char* codeset) { return CodesetName(codeset) == "utf8"; }

// The C and POSIX locales' codeset.
bool IsAsciiCodeset(const char* codeset) {
  const std::string name = CodesetName(codeset);
  return name == "ansix341968" || name == "ascii" || name == "usascii";
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Length of the UTF-8 character that starts s (at least 1, at most what is left),
// so that a character iconv refuses is skipped whole.
size_t CharLength(const char* s, size_t left) {
  auto lead = static_cast<unsigned char>(*s);
  size_t n = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (n > left) n = left;
  for (size_t i = 1; i < n; i++) {
    // A byte that is no continuation ends the broken character early, so the good one after it is
    // kept: D0 41 gives 1, and 'A' is read next.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  }
  return n;
}

std::string AsciiOnly(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = CharLength(utf8.data() + i, utf8.size() - i);
    out += n == 1 && static_cast<unsigned char>(utf8[i]) < 0x80 ? utf8[i] : '?';
    i += n;
  }
  return out;
}

}  // namespace

const char* LocaleCodeset() {
  static const std::string codeset = [] {
    std::string name = "ANSI_X3.4-1968";
    // A separate locale object reads the user's setting without setlocale; when it cannot be made,
    // the name for plain ASCII stays.
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user) {
      name = nl_langinfo_l(CODESET, user);
      freelocale(user);
    }
    return name;
  }();
  return codeset.c_str();
}

namespace {

// text through conv; a character it cannot take becomes one '?', and `length`
// tells how many bytes of it to skip.
std::string Converted(std::string_view text, const Converter& conv,
                      size_t (*length)(const char* s, size_t left)) {
  std::string out;
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char chunk[256];
  while (inLeft > 0) {
    char* o = chunk;
    size_t oLeft = sizeof chunk;
    size_t r = iconv(conv.get(), &in, &inLeft, &o, &oLeft);
    out.append(chunk, o - chunk);
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ: not in the codeset or not UTF-8; EINVAL: cut off at the end.
    out += '?';
    size_t n = length(in, inLeft);
    in += n;
    inLeft -= n;
  }
  char* o = chunk;
  size_t oLeft = sizeof chunk;
  iconv(conv.get(), nullptr, nullptr, &o, &oLeft);  // back to the initial shift state
  out.append(chunk, o - chunk);
  return out;
}

size_t OneByte(const char*, size_t) { return 1; }

}  // namespace

std::string ToCodeset(std::string_view utf8, const char* codeset) {
  if (IsUtf8(codeset) || IsAscii(utf8)) return std::string(utf8);
  Converter conv(codeset, "UTF-8");
  if (!conv.ok()) return AsciiOnly(utf8);
  return Converted(utf8, conv, CharLength);
}

std::string FromCodeset(std::string_view text, const char* codeset) {
  // Beyond ASCII under C, the terminal's bytes are UTF-8 more often than not.
  if (IsUtf8(codeset) || IsAsciiCodeset(codeset) || IsAscii(text)) return std::string(text);
  Converter conv("UTF-8", codeset);
  if (!conv.ok()) return std::string(text);
  return Converted(text, conv, OneByte);
}

std::string ConsoleText(std::string_view utf8) { return ToCodeset(utf8, LocaleCodeset()); }

int PutText(const char* utf8, FILE* f) {
  std::string text = ConsoleText(utf8);
  return fwrite(text.data(), 1, text.size(), f) == text.size() ? 0 : EOF;
}

namespace {

ShownChar KindOf(std::uint32_t c) {
  // C1 controls, 0x80 to 0x9F, count too: U+009B acts on some terminals like ESC [.
  return c < 0x20 || (c >= 0x7F && c < 0xA0) ? ShownChar::Control : ShownChar::Plain;
}

// One character of a codeset iconv does not know: printable ASCII or nothing.
void EachAsciiChar(std::string_view text,
                   const std::function<void(std::string_view, ShownChar)>& piece) {
  for (std::size_t i = 0; i < text.size(); i++) {
    auto c = static_cast<unsigned char>(text[i]);
    piece(text.substr(i, 1), c >= 0x80 ? ShownChar::Stray : KindOf(c));
  }
}

}  // namespace

void ForEachShownChar(std::string_view text, const char* codeset,
                      const std::function<void(std::string_view, ShownChar)>& piece) {
  Converter conv("UTF-32LE", codeset);
  if (!conv.ok()) return EachAsciiChar(text, piece);
  char* in = const_cast<char*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    // Room for one character: iconv decodes exactly one, or says why not.
    unsigned char decoded[4];
    char* out = reinterpret_cast<char*>(decoded);
    std::size_t room = sizeof decoded;
    char* from = in;
    iconv(conv.get(), &in, &left, &out, &room);
    // A full buffer means one character came out, even if iconv then reported E2BIG because more
    // input follows. The bytes are put together low first: 30 04 00 00 gives 0x430.
    if (room == 0) {
      std::uint32_t c = decoded[0] | decoded[1] << 8 | decoded[2] << 16 |
                        static_cast<std::uint32_t>(decoded[3]) << 24;
      piece(std::string_view(from, static_cast<std::size_t>(in - from)), KindOf(c));
    } else if (in > from) {
      // Bytes that change a shift state and stand for no character.
      piece(std::string_view(from, static_cast<std::size_t>(in - from)), ShownChar::Stray);
    } else {
      // Not a character of the codeset, or one cut off at the end: one byte.
      piece(std::string_view(from, 1), ShownChar::Stray);
      in = from + 1;
      left--;
      // Puts the descriptor back into its initial state, so that the refused byte does not affect
      // how the next one is decoded.
      iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
}

std::string ShownName(std::string_view text, const char* codeset) {
  std::string out;
  ForEachShownChar(text, codeset, [&out](std::string_view bytes, ShownChar kind) {
    if (kind == ShownChar::Plain) return void(out += bytes);
    for (unsigned char b : bytes) {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", b);
      out += code;
    }
  });
  return out;
}

std::string ShownName(std::string_view text) { return ShownName(text, LocaleCodeset()); }

int PutNamed(const std::string& before, std::string_view name, const std::string& after, FILE* f) {
  // The name skips ConsoleText because its bytes are already in the locale's codeset; converting
  // them as UTF-8 would spoil them.
  std::string text = ConsoleText(before) + ShownName(name) + ConsoleText(after);
  return fwrite(text.data(), 1, text.size(), f) == text.size() ? 0 : EOF;
}
