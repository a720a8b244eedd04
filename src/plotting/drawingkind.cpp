#include "plotting/drawingkind.h"

#include <cerrno>
#include <cstring>

#include "svg/svgfile.h"

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
  return text.substr(i);
}

// Binary data: a NUL byte, or more than an eighth of the bytes control codes
// that no plot file holds. ESC (PCL and the device escapes) and ETX (the label
// terminator) are text here; so is every byte from 0x80 up (labels in CP866 or
// UTF-8).
bool IsBinary(std::string_view head) {
  std::size_t odd = 0;
  for (const char ch : head) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) return true;
    if (c < 0x20 && !IsBlank(c) && c != 0x1B && c != 0x03) ++odd;
  }
  return odd * 8 > head.size();
}

bool StartsAs6470(std::string_view head) { return SkipBlanks(head).substr(0, 6) == "PS;SO;"; }

// The rules in the order they are tried: the first that holds decides.
struct KindRule {
  DrawingKind kind;
  bool (*holds)(std::string_view name, std::string_view head);
};

const KindRule kRules[] = {
    {DrawingKind::Cm6470, [](std::string_view name, std::string_view) { return Is6470Name(name); }},
    {DrawingKind::SVG,
     [](std::string_view, std::string_view head) {
       return LooksLikeSvg(reinterpret_cast<const unsigned char*>(head.data()), head.size());
     }},
    {DrawingKind::Unknown,
     [](std::string_view, std::string_view head) { return head.empty() || IsBinary(head); }},
    {DrawingKind::Cm6470,
     [](std::string_view, std::string_view head) { return StartsAs6470(head); }},
};

}  // namespace

bool Is6470Name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return (dot == std::string_view::npos ? name : name.substr(dot + 1)) == "647";
}

DrawingKind DrawingKindOf(std::string_view name, std::string_view head) {
  for (const KindRule& rule : kRules) {
    if (rule.holds(name, head)) return rule.kind;
  }
  return DrawingKind::HPGL;
}

DrawingKind DrawingKindOf(std::string_view name, std::FILE* file) {
  char head[kKindHead];
  const long at = std::ftell(file);
  if (at < 0) return Is6470Name(name) ? DrawingKind::Cm6470 : DrawingKind::HPGL;
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  std::clearerr(file);
  std::fseek(file, at, SEEK_SET);
  return DrawingKindOf(name, std::string_view(head, n));
}

const char* DrawingKindName(DrawingKind kind) {
  switch (kind) {
    case DrawingKind::HPGL:
      return "HPGL";
    case DrawingKind::Cm6470:
      return "CM-6470 (.647)";
    case DrawingKind::SVG:
      return "SVG";
    case DrawingKind::Unknown:
      break;
  }
  return "?";
}

std::unique_ptr<Drawing> OpenDrawing(DrawingKind kind, const char* name, const Coord& center) {
  return OpenDrawingAs<PlainDrawing>(kind, name, center);
}
