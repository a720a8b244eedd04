// Glyphs beyond ASCII, in charset0's stroke bytes (chardraw.h): capitals stand
// on the baseline and reach the cap height, y 6; small letters reach y 4, with
// ascenders to 6 and descenders to -2. Accents sit one unit above the body
// (y 7-8 over capitals, 5-6 over small letters); the cedilla and the tails of
// Д, Ц, Щ go below the baseline. x runs 0-4 across the body; the tails, the o
// of № and the dash reach out to -1 and 5.
#include "hpgl/stroke_glyphs.h"

#include <algorithm>
#include <iterator>

#include "hpgl/chardraw.h"

namespace {

// clang-format off
constexpr char kGraveUpper[] = "\x2C\xBB";
constexpr char kAcuteUpper[] = "\x3B\xCC";
constexpr char kCircumflexUpper[] = "\x2B\xBC\xCB";
constexpr char kTildeUpper[] = "\x1B\xAC\xCB\xDC";
constexpr char kDiaeresisUpper[] = "\x2C\xAB\x4C\xCB";
constexpr char kRingUpper[] = "\x3B\xAC\xBD\xCC\xBB";
constexpr char kBreveUpper[] = "\x2C\xBB\xCC";
constexpr char kGraveLower[] = "\x2A\xB9";
constexpr char kAcuteLower[] = "\x39\xCA";
constexpr char kCircumflexLower[] = "\x29\xBA\xC9";
constexpr char kTildeLower[] = "\x19\xAA\xC9\xDA";
constexpr char kDiaeresisLower[] = "\x2A\xA9\x4A\xC9";
constexpr char kRingLower[] = "\x39\xAA\xBB\xCA\xB9";
constexpr char kBreveLower[] = "\x2A\xB9\xCA";
constexpr char kCedilla[] = "\x34\xC3\xA2";
constexpr char kDotlessI[] = "\x28\xB8\xB4\x24\xC4";

struct Entry {
  char32_t code;
  char latin;          // the Latin letter whose body it takes, or 0
  const char* body;    // its own body when it takes none
  const char* accent;
};

// Sorted by code.
constexpr Entry kGlyphs[] = {
    {0x00A0, 0, "", ""},  // no-break space
    {0x00AB, 0, "\x34\x96\xB8\x54\xB6\xD8", ""},  // «
    {0x00B0, 0, "\x29\xBA\xC9\xB8\xA9", ""},  // °
    {0x00B1, 0, "\x36\xBA\x18\xD8\x14\xD4", ""},  // ±
    {0x00B5, 0, "\x12\x98\x15\xA4\xC4\xD5\x58\xD4", ""},  // µ
    {0x00B7, 0, "\x37\xB8", ""},  // ·
    {0x00BB, 0, "\x14\xB6\x98\x34\xD6\xB8", ""},  // »
    {0x00C0, 'A', nullptr, kGraveUpper},  // À
    {0x00C1, 'A', nullptr, kAcuteUpper},  // Á
    {0x00C2, 'A', nullptr, kCircumflexUpper},  // Â
    {0x00C3, 'A', nullptr, kTildeUpper},  // Ã
    {0x00C4, 'A', nullptr, kDiaeresisUpper},  // Ä
    {0x00C5, 'A', nullptr, kRingUpper},  // Å
    {0x00C7, 'C', nullptr, kCedilla},  // Ç
    {0x00C8, 'E', nullptr, kGraveUpper},  // È
    {0x00C9, 'E', nullptr, kAcuteUpper},  // É
    {0x00CA, 'E', nullptr, kCircumflexUpper},  // Ê
    {0x00CB, 'E', nullptr, kDiaeresisUpper},  // Ë
    {0x00CC, 'I', nullptr, kGraveUpper},  // Ì
    {0x00CD, 'I', nullptr, kAcuteUpper},  // Í
    {0x00CE, 'I', nullptr, kCircumflexUpper},  // Î
    {0x00CF, 'I', nullptr, kDiaeresisUpper},  // Ï
    {0x00D1, 'N', nullptr, kTildeUpper},  // Ñ
    {0x00D2, 'O', nullptr, kGraveUpper},  // Ò
    {0x00D3, 'O', nullptr, kAcuteUpper},  // Ó
    {0x00D4, 'O', nullptr, kCircumflexUpper},  // Ô
    {0x00D5, 'O', nullptr, kTildeUpper},  // Õ
    {0x00D6, 'O', nullptr, kDiaeresisUpper},  // Ö
    {0x00D7, 0, "\x15\xD9\x19\xD5", ""},  // ×
    {0x00D9, 'U', nullptr, kGraveUpper},  // Ù
    {0x00DA, 'U', nullptr, kAcuteUpper},  // Ú
    {0x00DB, 'U', nullptr, kCircumflexUpper},  // Û
    {0x00DC, 'U', nullptr, kDiaeresisUpper},  // Ü
    {0x00DD, 'Y', nullptr, kAcuteUpper},  // Ý
    {0x00DF, 0, "\x14\x99\xAA\xBA\xC9\xB8\xC7\xC5\xB4\xA4", ""},  // ß
    {0x00E0, 'a', nullptr, kGraveLower},  // à
    {0x00E1, 'a', nullptr, kAcuteLower},  // á
    {0x00E2, 'a', nullptr, kCircumflexLower},  // â
    {0x00E3, 'a', nullptr, kTildeLower},  // ã
    {0x00E4, 'a', nullptr, kDiaeresisLower},  // ä
    {0x00E5, 'a', nullptr, kRingLower},  // å
    {0x00E7, 'c', nullptr, kCedilla},  // ç
    {0x00E8, 'e', nullptr, kGraveLower},  // è
    {0x00E9, 'e', nullptr, kAcuteLower},  // é
    {0x00EA, 'e', nullptr, kCircumflexLower},  // ê
    {0x00EB, 'e', nullptr, kDiaeresisLower},  // ë
    {0x00EC, 0, kDotlessI, kGraveLower},  // ì
    {0x00ED, 0, kDotlessI, kAcuteLower},  // í
    {0x00EE, 0, kDotlessI, kCircumflexLower},  // î
    {0x00EF, 0, kDotlessI, kDiaeresisLower},  // ï
    {0x00F1, 'n', nullptr, kTildeLower},  // ñ
    {0x00F2, 'o', nullptr, kGraveLower},  // ò
    {0x00F3, 'o', nullptr, kAcuteLower},  // ó
    {0x00F4, 'o', nullptr, kCircumflexLower},  // ô
    {0x00F5, 'o', nullptr, kTildeLower},  // õ
    {0x00F6, 'o', nullptr, kDiaeresisLower},  // ö
    {0x00F7, 0, "\x17\xD7\x39\xBA\x35\xB4", ""},  // ÷
    {0x00F9, 'u', nullptr, kGraveLower},  // ù
    {0x00FA, 'u', nullptr, kAcuteLower},  // ú
    {0x00FB, 'u', nullptr, kCircumflexLower},  // û
    {0x00FC, 'u', nullptr, kDiaeresisLower},  // ü
    {0x00FD, 'y', nullptr, kAcuteLower},  // ý
    {0x00FF, 'y', nullptr, kDiaeresisLower},  // ÿ
    {0x0401, 'E', nullptr, kDiaeresisUpper},  // Ё
    {0x0404, 0, "\x59\xCA\xAA\x99\x95\xA4\xC4\xD5\x17\xC7", ""},  // Є
    {0x0405, 'S', nullptr, ""},  // Ѕ
    {0x0406, 'I', nullptr, ""},  // І
    {0x0407, 'I', nullptr, kDiaeresisUpper},  // Ї
    {0x0408, 'J', nullptr, ""},  // Ј
    {0x040E, 0, "\x1A\xB6\x5A\xA4\x94", kBreveUpper},  // Ў
    {0x0410, 'A', nullptr, ""},  // А
    {0x0411, 0, "\x5A\x9A\x94\xC4\xD5\xD6\xC7\x97", ""},  // Б
    {0x0412, 'B', nullptr, ""},  // В
    {0x0413, 0, "\x14\x9A\xDA", ""},  // Г
    {0x0414, 0, "\x13\x94\xA5\xAA\xDA\xD3\x14\xD4", ""},  // Д
    {0x0415, 'E', nullptr, ""},  // Е
    {0x0416, 0, "\x1A\xB7\x94\x5A\xB7\xD4\x34\xBA", ""},  // Ж
    {0x0417, 0, "\x19\xAA\xCA\xD9\xD8\xC7\xA7\x47\xD6\xD5\xC4\xA4\x95", ""},  // З
    {0x0418, 0, "\x1A\x94\xDA\xD4", ""},  // И
    {0x0419, 0, "\x1A\x94\xDA\xD4", kBreveUpper},  // Й
    {0x041A, 'K', nullptr, ""},  // К
    {0x041B, 0, "\x14\xA5\xAA\xDA\xD4", ""},  // Л
    {0x041C, 'M', nullptr, ""},  // М
    {0x041D, 'H', nullptr, ""},  // Н
    {0x041E, 'O', nullptr, ""},  // О
    {0x041F, 0, "\x14\x9A\xDA\xD4", ""},  // П
    {0x0420, 'P', nullptr, ""},  // Р
    {0x0421, 'C', nullptr, ""},  // С
    {0x0422, 'T', nullptr, ""},  // Т
    {0x0423, 0, "\x1A\xB6\x5A\xA4\x94", ""},  // У
    {0x0424, 0, "\x34\xBA\x39\xA9\x98\x97\xA6\xC6\xD7\xD8\xC9\xB9", ""},  // Ф
    {0x0425, 'X', nullptr, ""},  // Х
    {0x0426, 0, "\x1A\x94\xE4\xE3\x54\xDA", ""},  // Ц
    {0x0427, 0, "\x1A\x98\xA7\xD7\x5A\xD4", ""},  // Ч
    {0x0428, 0, "\x1A\x94\xD4\xDA\x34\xBA", ""},  // Ш
    {0x0429, 0, "\x1A\x94\xE4\xE3\x34\xBA\x54\xDA", ""},  // Щ
    {0x042A, 0, "\x1A\xAA\xA4\xC4\xD5\xD6\xC7\xA7", ""},  // Ъ
    {0x042B, 0, "\x1A\x94\xB4\xC5\xC6\xB7\x97\x5A\xD4", ""},  // Ы
    {0x042C, 0, "\x1A\x94\xC4\xD5\xD6\xC7\x97", ""},  // Ь
    {0x042D, 0, "\x19\xAA\xCA\xD9\xD5\xC4\xA4\x95\x27\xD7", ""},  // Э
    {0x042E, 0, "\x14\x9A\x17\xA7\x34\xA5\xA9\xBA\xCA\xD9\xD5\xC4\xB4", ""},  // Ю
    {0x042F, 0, "\x54\xDA\xAA\x99\x98\xA7\xD7\xC7\x94", ""},  // Я
    {0x0430, 'a', nullptr, ""},  // а
    {0x0431, 0, "\x5A\xA9\x97\x95\xA4\xC4\xD5\xD7\xC8\xA8\x97", ""},  // б
    {0x0432, 0, "\x16\xB6\xC7\xB8\x98\x94\xC4\xD5\xC6\xB6", ""},  // в
    {0x0433, 0, "\x14\x98\xC8", ""},  // г
    {0x0434, 0, "\x13\x94\xA5\xA8\xD8\xD3\x14\xD4", ""},  // д
    {0x0435, 'e', nullptr, ""},  // е
    {0x0436, 0, "\x18\xB6\x94\x58\xB6\xD4\x34\xB8", ""},  // ж
    {0x0437, 0, "\x17\xA8\xC8\xD7\xC6\xB6\x46\xD5\xC4\xA4\x95", ""},  // з
    {0x0438, 0, "\x18\x94\xD8\xD4", ""},  // и
    {0x0439, 0, "\x18\x94\xD8\xD4", kBreveLower},  // й
    {0x043A, 0, "\x14\x98\x16\xA6\xC8\x26\xC4", ""},  // к
    {0x043B, 0, "\x14\xA5\xA8\xD8\xD4", ""},  // л
    {0x043C, 0, "\x14\x98\xB6\xD8\xD4", ""},  // м
    {0x043D, 0, "\x14\x98\x54\xD8\x16\xD6", ""},  // н
    {0x043E, 'o', nullptr, ""},  // о
    {0x043F, 0, "\x14\x98\xD8\xD4", ""},  // п
    {0x0440, 'p', nullptr, ""},  // р
    {0x0441, 'c', nullptr, ""},  // с
    {0x0442, 0, "\x18\xD8\x38\xB4", ""},  // т
    {0x0443, 'y', nullptr, ""},  // у
    {0x0444, 0, "\x32\xBA\x38\xA8\x97\x95\xA4\xC4\xD5\xD7\xC8\xB8", ""},  // ф
    {0x0445, 'x', nullptr, ""},  // х
    {0x0446, 0, "\x18\x94\xD4\xD3\x44\xC8", ""},  // ц
    {0x0447, 0, "\x18\x97\xA6\xD6\x58\xD4", ""},  // ч
    {0x0448, 0, "\x18\x94\xD4\xD8\x34\xB8", ""},  // ш
    {0x0449, 0, "\x18\x94\xE4\xE3\x34\xB8\x54\xD8", ""},  // щ
    {0x044A, 0, "\x18\xA8\xA4\xC4\xD5\xC6\xA6", ""},  // ъ
    {0x044B, 0, "\x18\x94\xB4\xC5\xB6\x96\x58\xD4", ""},  // ы
    {0x044C, 0, "\x18\x94\xC4\xD5\xC6\x96", ""},  // ь
    {0x044D, 0, "\x17\xA8\xC8\xD7\xD5\xC4\xA4\x95\x26\xD6", ""},  // э
    {0x044E, 0, "\x14\x98\x16\xA6\x34\xA5\xA7\xB8\xC8\xD7\xD5\xC4\xB4", ""},  // ю
    {0x044F, 0, "\x54\xD8\xA8\x97\xA6\xD6\x36\x94", ""},  // я
    {0x0451, 'e', nullptr, kDiaeresisLower},  // ё
    {0x0454, 0, "\x57\xC8\xA8\x97\x95\xA4\xC4\xD5\x16\xC6", ""},  // є
    {0x0455, 's', nullptr, ""},  // ѕ
    {0x0456, 'i', nullptr, ""},  // і
    {0x0457, 0, kDotlessI, kDiaeresisLower},  // ї
    {0x0458, 'j', nullptr, ""},  // ј
    {0x045E, 'y', nullptr, kBreveLower},  // ў
    {0x0490, 0, "\x14\x9A\xDA\xDB", ""},  // Ґ
    {0x0491, 0, "\x14\x98\xC8\xC9", ""},  // ґ
    {0x2013, '-', nullptr, ""},  // –
    {0x2014, 0, "\x07\xE7", ""},  // —
    {0x2018, 0, "\x4A\xB9\xB8", ""},  // ‘
    {0x2019, 0, "\x3A\xB9\xA8", ""},  // ’
    {0x201C, 0, "\x3A\xA9\xA8\x5A\xC9\xC8", ""},  // “
    {0x201D, 0, "\x2A\xA9\x98\x4A\xC9\xB8", ""},  // ”
    {0x201E, 0, "\x25\xA4\x93\x45\xC4\xB3", ""},  // „
    {0x2022, 0, "\x27\xB8\xC7\xB6\xA7", ""},  // •
    {0x2026, 0, "\x14\x95\x34\xB5\x54\xD5", ""},  // …
    {0x2116, 0, "\x14\x9A\xC4\xCA\x58\xDA\xEA\xE8\xD8\x57\xE7", ""},  // №
    {0x2212, '-', nullptr, ""},  // −
};
// clang-format on

}  // namespace

std::optional<StrokeGlyph> stroke_glyph(char32_t c) {
  if (c < 128) return StrokeGlyph{charset0[c], ""};
  const Entry* e = std::lower_bound(std::begin(kGlyphs), std::end(kGlyphs), c,
                                    [](const Entry& g, char32_t code) { return g.code < code; });
  if (e == std::end(kGlyphs) || e->code != c) return std::nullopt;
  return StrokeGlyph{e->latin ? charset0[static_cast<unsigned char>(e->latin)] : e->body, e->accent};
}
