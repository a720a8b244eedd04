/*
 * Puts together the texts shown to the user and records the notices and failure of a reading.
 */
#include "svg/svgcontent.h"

#include <algorithm>

std::string SvgNote::Shown(const char* (*translate)(const char*)) const {
  return std::string(*text ? translate(text) : "") + detail;
}

void SvgContent::Note(const char* text, const std::string& detail) {
  const SvgNote n{text, detail};
  if (std::find(notices.begin(), notices.end(), n) == notices.end()) notices.push_back(n);
}

void SvgContent::Fail(const char* text, const std::string& detail, long line) {
  // The first failure stands: a later one changes neither its text nor its line.
  if (Failed()) return;
  failure = {text, detail};
  failureLine = line;
  points.clear();
  points.shrink_to_fit();
  lines.clear();
  lines.shrink_to_fit();
}
